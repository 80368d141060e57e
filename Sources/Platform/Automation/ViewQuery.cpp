/*
 * Finds views in a tree from the fields of an automation command. A query comes from one of the
 * by... helpers or from fromCommand; find then has allMatches walk the tree through collect, which
 * tests each view with matches, and picks one result by index. The walk goes through
 * ViewNode::children, so a query reaches the same views that a described tree shows.
 */
#include "Platform/Automation/ViewQuery.h"

#include "Platform/Automation/ViewNode.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"

namespace platform {

namespace {
void collect(View& view, const ViewQuery& query, std::vector<View*>& found)
{
    // The view goes in before its subviews; this order is what `index` counts, so changing it
    // changes which view a command hits.
    if (query.matches(view)) found.push_back(&view);
    for (View* child : ViewNode::children(view)) collect(*child, query, found);
}
}  // namespace

ViewQuery ViewQuery::byId(std::string id, std::size_t index)
{
    ViewQuery query;
    query.id = std::move(id);
    query.index = index;
    return query;
}

ViewQuery ViewQuery::byText(std::string text, std::size_t index)
{
    ViewQuery query;
    query.text = std::move(text);
    query.index = index;
    return query;
}

ViewQuery ViewQuery::byType(std::string type, std::size_t index)
{
    ViewQuery query;
    query.type = std::move(type);
    query.index = index;
    return query;
}

std::variant<std::monostate, ViewQuery, std::string> ViewQuery::fromCommand(const nlohmann::json& command)
{
    ViewQuery query;
    bool any = false;
    for (const char* field : {"id", "text", "type"}) {
        // On a command that is not an object, find returns end(), so such a command counts as
        // having no query fields.
        const auto found = command.find(field);
        if (found == command.end()) continue;
        if (!found->is_string()) return std::string("\"") + field + "\" must be a string";
        any = true;
        // A reference to the matching optional in the query, so the assignment below fills that
        // field.
        auto& slot = std::string_view(field) == "id"     ? query.id
                     : std::string_view(field) == "text" ? query.text
                                                         : query.type;
        slot = found->get<std::string>();
    }
    if (const auto found = command.find("index"); found != command.end()) {
        // Tested even when no other field is given: {"index":-1} is an error, while {"index":2}
        // alone ends as monostate. A 2.0 is refused because JSON keeps it as a float.
        if (!found->is_number_integer() || found->get<std::int64_t>() < 0) {
            return std::string("\"index\" must be a whole number from 0");
        }
        query.index = found->get<std::size_t>();
    }
    if (!any) return std::monostate{};
    return query;
}

std::optional<std::string> ViewQuery::shownText(const View& view)
{
    if (const auto* label = dynamic_cast<const Label*>(&view)) return label->text();
    // ViewNode::children leaves out a button's own title label, so a text query finds the button
    // once and not its label as well.
    if (const auto* button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
    return std::nullopt;
}

bool ViewQuery::matches(const View& view) const
{
    // Unset fields are skipped, so a query with no fields at all matches every view.
    if (id && view.accessibilityIdentifier() != *id) return false;
    if (type && view.typeName() != *type) return false;
    // A view that shows no text yields nullopt, which differs from every string, so it cannot
    // match a text query.
    if (text && shownText(view) != *text) return false;
    return true;
}

std::vector<View*> ViewQuery::allMatches(View& root) const
{
    std::vector<View*> found;
    collect(root, *this, found);
    return found;
}

View* ViewQuery::find(View& root) const
{
    const auto found = allMatches(root);
    // With two matches, index 1 gives the second and index 2 gives nullptr.
    return index < found.size() ? found[index] : nullptr;
}

std::string ViewQuery::description() const
{
    nlohmann::json object = nlohmann::json::object();
    if (id) object["id"] = *id;
    if (text) object["text"] = *text;
    if (type) object["type"] = *type;
    if (index != 0) object["index"] = index;
    // Written on one line, such as {"id":"ok","index":2}. Invalid UTF-8 is replaced, since dump
    // would otherwise throw while a message is being built.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
