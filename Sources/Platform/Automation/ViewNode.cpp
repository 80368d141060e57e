/*
 * Turns live views into JSON nodes for the automation driver. describeTree calls describe for a
 * view, then recurses over what children returns, so one call on a root yields the whole tree. The
 * class of a view, found by dynamic_cast, decides which fields its node gets, and the installed
 * describers then add theirs. isTopCard consults the same registry of describers.
 */
#include "Platform/Automation/ViewNode.h"

#include <cmath>
#include <map>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Lists/CardStackCell.h"
#include "Platform/UI/Lists/CollectionViewCell.h"
#include "Platform/UI/Lists/TableViewCell.h"

namespace platform {

namespace {
// Frames come out of transforms as doubles; a few decimals keep the answers readable
// and stable.
double rounded(double value)
{
    // Rounds to three decimals: 10.12345 becomes 10123.45, then 10123, then 10.123.
    const double result = std::round(value * 1000) / 1000;
    // A small negative such as -0.0004 rounds to negative zero, which would print as "-0.0"; it
    // compares equal to 0, so a plain 0 replaces it.
    return result == 0 ? 0 : result;
}

std::map<std::string, ViewNode::Describer>& describers()
{
    // Built on first use, so a describer can be installed even while other static objects are
    // still being constructed.
    static std::map<std::string, ViewNode::Describer> installed;
    return installed;
}

// The item index a cell of a list shows; nothing for other views.
std::optional<int> itemIndex(const View& view)
{
    if (const auto* cell = dynamic_cast<const CollectionViewCell*>(&view)) {
        // A cell without an index path falls through to nullopt, and its node then has no "index".
        if (cell->indexPath()) return cell->indexPath()->item;
    } else if (const auto* row = dynamic_cast<const TableViewCell*>(&view)) {
        if (row->indexPath()) return row->indexPath()->row();
    } else if (const auto* card = dynamic_cast<const CardStackCell*>(&view)) {
        return card->index();
    }
    return std::nullopt;
}
}  // namespace

void ViewNode::setDescriber(const std::string& name, Describer describer)
{
    describers()[name] = std::move(describer);
}

bool ViewNode::isTopCard(const View& view)
{
    if (const auto* card = dynamic_cast<const CardStackCell*>(&view)) return card->isTopCard();
    // A CardStackCell has already answered for itself; for other views one describer saying yes is
    // enough. The function is tested first because calling an empty std::function throws.
    for (const auto& [name, describer] : describers()) {
        if (describer.isTopCard && describer.isTopCard(view)) return true;
    }
    return false;
}

nlohmann::json ViewNode::describe(const View& view)
{
    const Rect frame = view.convertRectToWindow(view.bounds());
    nlohmann::json node = {
        {"type", view.typeName()},
        {"id", view.accessibilityIdentifier()},
        {"frame", {rounded(frame.x()), rounded(frame.y()), rounded(frame.width()), rounded(frame.height())}},
        {"hidden", view.isHidden()},
        {"alpha", rounded(view.alpha())},
        {"background", view.backgroundColor().hexString()},
    };
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        node["text"] = label->text();
        node["textColor"] = label->textColor().hexString();
    } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
        node["text"] = button->currentTitle();
        node["textColor"] = button->titleColor(button->state()).hexString();
        // A button without an image gets no "image" key at all, rather than an empty name.
        if (const Image image = button->currentImage(); !image.isEmpty()) node["image"] = image.name();
        node["selected"] = button->isSelected();
        node["enabled"] = button->isEnabled();
    } else if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        if (!imageView->image().isEmpty()) node["image"] = imageView->image().name();
    }
    if (const auto index = itemIndex(view)) node["index"] = *index;
    // Describers run last and in name order, the order of the map, so they see the finished
    // built-in fields and can overwrite them.
    for (const auto& [name, describer] : describers()) {
        if (describer.addFields) describer.addFields(view, node);
    }
    return node;
}

nlohmann::json ViewNode::describeTree(const View& view)
{
    nlohmann::json node = describe(view);
    nlohmann::json children = nlohmann::json::array();
    // The class name is needed here: the local variable `children` hides the method.
    for (const View* child : ViewNode::children(view)) children.push_back(describeTree(*child));
    node["children"] = std::move(children);
    return node;
}

}  // namespace platform

namespace platform {

std::vector<View*> ViewNode::children(const View& view)
{
    std::vector<View*> shown = subviewsInDrawingOrder(view);
    if (const auto* button = dynamic_cast<const Button*>(&view)) {
        // Compares addresses, not types, so another label or image view placed inside the button
        // is still listed.
        std::erase_if(
            shown, [&](const View* child) { return child == &button->titleLabel() || child == &button->imageView(); });
    }
    return shown;
}

}  // namespace platform
