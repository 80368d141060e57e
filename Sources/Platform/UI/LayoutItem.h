#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/UI/Constraint.h"
#include "Platform/UI/LayoutAnchor.h"
#include "Platform/UI/LayoutExpression.h"
#include "Platform/UI/LayoutVariable.h"
#include "Platform/UI/View.h"

namespace platform {

// The constraint-layout state of one view, kept in the view's layout slot and made on
// first use (`LayoutItem::of`). It lives exactly as long as its view: anchors and
// constraints only observe it.
//
// The variables are the view's rectangle in layout coordinates: window coordinates as if
// no view were scrolled (bounds origins are ignored) or transformed. A constraint between
// a view and its superview therefore places the view in the superview's content, and
// scrolling moves it with the content without another layout.
class LayoutItem : public std::enable_shared_from_this<LayoutItem> {
public:
    explicit LayoutItem(View& view);
    virtual ~LayoutItem() = default;
    LayoutItem(const LayoutItem&) = delete;
    LayoutItem& operator=(const LayoutItem&) = delete;

    // The item of `view`, made and stored in its layout slot if it has none yet.
    [[nodiscard]] static LayoutItem& of(View& view);
    // The item of `view` if it has one.
    [[nodiscard]] static LayoutItem* existing(const View& view);

    [[nodiscard]] View& view() const { return view_; }

    [[nodiscard]] const LayoutVariable& left() const { return left_; }
    [[nodiscard]] const LayoutVariable& top() const { return top_; }
    [[nodiscard]] const LayoutVariable& width() const { return width_; }
    [[nodiscard]] const LayoutVariable& height() const { return height_; }

    // The insets of the layout margins as variables the engine pins to their values; made
    // on first use, so views whose margins nothing mentions cost nothing.
    struct MarginVariables {
        LayoutVariable top{"margin.top"}, left{"margin.left"}, bottom{"margin.bottom"}, right{"margin.right"};
    };
    [[nodiscard]] const MarginVariables& marginVariables();
    [[nodiscard]] bool usesMargins() const { return margins_ != nullptr; }

    // The expression of an anchor attribute of this view.
    [[nodiscard]] LayoutExpression expression(LayoutAttribute attribute, LayoutGuideKind guide);

    // Active constraints that relate this view, in activation order.
    [[nodiscard]] const std::vector<Constraint>& constraints() const { return constraints_; }
    void addConstraint(const Constraint& constraint);
    void removeConstraint(const Constraint& constraint);

    // Content hugging and compression resistance, per axis.
    [[nodiscard]] float huggingPriority(LayoutAxis axis) const { return hugging_[index(axis)]; }
    [[nodiscard]] float compressionResistancePriority(LayoutAxis axis) const { return compression_[index(axis)]; }
    void setHuggingPriority(LayoutAxis axis, float priority) { hugging_[index(axis)] = priority; }
    void setCompressionResistancePriority(LayoutAxis axis, float priority) { compression_[index(axis)] = priority; }

    // The view's intrinsic content size, asked for once after each invalidation.
    [[nodiscard]] Size intrinsicContentSize();
    // The intrinsic height for `width`, asked for once per width after each invalidation.
    [[nodiscard]] double intrinsicHeightForWidth(double width);
    // The height for the width asked for last, if still valid.
    [[nodiscard]] std::optional<double> lastIntrinsicHeightForWidth() const;
    void invalidateIntrinsicContentSize();

    // Deactivates every active constraint between a view of the subtree at `root` and a
    // view outside it (or a view that is gone).
    static void deactivateConstraintsLeavingSubtree(View& root);

private:
    static std::size_t index(LayoutAxis axis) { return axis == LayoutAxis::Horizontal ? 0 : 1; }

    View& view_;
    LayoutVariable left_{"left"}, top_{"top"}, width_{"width"}, height_{"height"};
    std::unique_ptr<MarginVariables> margins_;
    std::vector<Constraint> constraints_;
    std::array<float, 2> hugging_{LayoutPriority::defaultLow, LayoutPriority::defaultLow};
    std::array<float, 2> compression_{LayoutPriority::defaultHigh, LayoutPriority::defaultHigh};
    std::optional<Size> intrinsicSize_;
    double heightForWidthWidth_ = NAN;
    std::optional<double> heightForWidth_;
};

}  // namespace platform

// The layout slot of a view holds its LayoutItem.
struct platform::View::LayoutState : public platform::LayoutItem {
    using LayoutItem::LayoutItem;
};
