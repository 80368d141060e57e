#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Layout/LayoutItem.h"

namespace platform {

class View;

// The constraint-layout state of one view: the LayoutItem the view's anchors name, kept
// in the view's layout slot and made on first use (`of`). It lives exactly as long as its
// view. Every LayoutItem in a view tree is one of these.
class ViewLayoutItem final : public LayoutItem {
public:
    explicit ViewLayoutItem(View& view) : view_(view) {}

    // The item of `view`, made and stored in its layout slot if it has none yet.
    [[nodiscard]] static ViewLayoutItem& of(View& view);
    // The item of `view` if it has one.
    [[nodiscard]] static ViewLayoutItem* existing(const View& view);
    // The view item behind an item met through an anchor or a constraint (this class is
    // the only layout item there is).
    [[nodiscard]] static ViewLayoutItem& of(LayoutItem& item);
    [[nodiscard]] static const ViewLayoutItem& of(const LayoutItem& item);

    [[nodiscard]] View& view() const { return view_; }

    // Deactivates every active constraint between a view of the subtree at `root` and a
    // view outside it (or a view that is gone).
    static void deactivateConstraintsLeavingSubtree(View& root);

    [[nodiscard]] Size measureIntrinsicContentSize() const override;
    [[nodiscard]] Size measureIntrinsicContentSizeForWidth(double width) const override;
    void setNeedsLayout() override;
    [[nodiscard]] const void* treeRoot() const override;
    [[nodiscard]] std::string debugName() const override;

private:
    View& view_;
};

}  // namespace platform
