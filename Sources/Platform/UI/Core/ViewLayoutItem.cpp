#include "Platform/UI/Core/ViewLayoutItem.h"

#include <vector>

#include "Platform/UI/Core/View.h"

namespace platform {

ViewLayoutItem& ViewLayoutItem::of(View& view)
{
    if (!view.layoutItem()) view.setLayoutItem(std::make_shared<ViewLayoutItem>(view));
    return *view.layoutItem();
}

ViewLayoutItem* ViewLayoutItem::existing(const View& view)
{
    return view.layoutItem();
}

ViewLayoutItem& ViewLayoutItem::of(LayoutItem& item)
{
    return static_cast<ViewLayoutItem&>(item);
}

const ViewLayoutItem& ViewLayoutItem::of(const LayoutItem& item)
{
    return static_cast<const ViewLayoutItem&>(item);
}

Size ViewLayoutItem::measureIntrinsicContentSize() const
{
    return view_.intrinsicContentSize();
}

Size ViewLayoutItem::measureIntrinsicContentSizeForWidth(double width) const
{
    return view_.intrinsicContentSizeForWidth(width);
}

void ViewLayoutItem::setNeedsLayout()
{
    view_.setNeedsLayout();
}

// Climbs to the topmost view and returns its address as an identity: two items belong to the same
// tree exactly when their results are equal.
const void* ViewLayoutItem::treeRoot() const
{
    const View* root = &view_;
    while (root->superview()) root = root->superview();
    return root;
}

std::string ViewLayoutItem::debugName() const
{
    return view_.accessibilityIdentifier().empty() ? view_.typeName() : view_.accessibilityIdentifier();
}

void ViewLayoutItem::deactivateConstraintsLeavingSubtree(View& root)
{
    // Gathered first and deactivated after the walk, so that no deactivation can change a
    // constraint list while it is being iterated.
    std::vector<Constraint> leaving;
    std::vector<View*> pending{&root};
    while (!pending.empty()) {
        View* view = pending.back();
        pending.pop_back();
        for (const auto& child : view->subviews()) pending.push_back(child.get());
        ViewLayoutItem* item = existing(*view);
        if (!item) continue;
        for (const Constraint& constraint : item->constraints()) {
            const LayoutAnchor* second = constraint.secondAnchor();
            for (const LayoutAnchor* anchor : {&constraint.firstAnchor(), second}) {
                if (!anchor) continue;
                const auto other = anchor->item().lock();
                // An item that has expired counts as outside. One outside anchor is enough, and
                // the break keeps a constraint with two from being added twice.
                if (!other || !of(*other).view().isDescendant(root)) {
                    leaving.push_back(constraint);
                    break;
                }
            }
        }
    }
    for (Constraint& constraint : leaving) constraint.deactivate();
}

}  // namespace platform
