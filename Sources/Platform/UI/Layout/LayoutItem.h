#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Graphics/Geometry.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Layout/LayoutAnchor.h"
#include "Platform/UI/Layout/LayoutExpression.h"
#include "Platform/UI/Layout/LayoutVariable.h"

namespace platform {

// The constraint-layout state of one item laid out by constraints (a view: see
// ViewLayoutItem, which keeps one in each view's layout slot and makes it on first use).
// It lives exactly as long as what it lays out: anchors and constraints only observe it.
//
// The variables are the item's rectangle in layout coordinates: window coordinates as if
// no view were scrolled (bounds origins are ignored) or transformed. A constraint between
// a view and its superview therefore places the view in the superview's content, and
// scrolling moves it with the content without another layout.
//
// The constraint system knows nothing of views; the few questions it asks of the item it
// lays out are the pure virtual functions below, answered by the subclass.
class LayoutItem : public std::enable_shared_from_this<LayoutItem> {
public:
    LayoutItem() = default;
    virtual ~LayoutItem() = default;
    LayoutItem(const LayoutItem&) = delete;
    LayoutItem& operator=(const LayoutItem&) = delete;

    // --- What the constraint system asks of the item ------------------------------------
    // The natural size of the content; View::kNoIntrinsicMetric (-1) in a dimension
    // without one. Cached here: see intrinsicContentSize().
    [[nodiscard]] virtual Size measureIntrinsicContentSize() const = 0;
    // The natural size of the content when it is `width` wide.
    [[nodiscard]] virtual Size measureIntrinsicContentSizeForWidth(double width) const = 0;
    // A constraint of the item changed: the item's tree needs a layout pass.
    virtual void setNeedsLayout() = 0;
    // The root of the tree the item is in; only items of one tree can be related.
    [[nodiscard]] virtual const void* treeRoot() const = 0;
    // The item's name in descriptions and console lines.
    [[nodiscard]] virtual std::string debugName() const = 0;

    [[nodiscard]] const LayoutVariable& left() const { return left_; }
    [[nodiscard]] const LayoutVariable& top() const { return top_; }
    [[nodiscard]] const LayoutVariable& width() const { return width_; }
    [[nodiscard]] const LayoutVariable& height() const { return height_; }

    // The insets of the layout margins as variables the engine pins to their values; made
    // on first use, so items whose margins nothing mentions cost nothing.
    struct MarginVariables {
        LayoutVariable top{"margin.top"}, left{"margin.left"}, bottom{"margin.bottom"}, right{"margin.right"};
    };
    [[nodiscard]] const MarginVariables& marginVariables();
    [[nodiscard]] bool usesMargins() const { return margins_ != nullptr; }

    // The expression of an anchor attribute of this item.
    [[nodiscard]] LayoutExpression expression(LayoutAttribute attribute, LayoutGuideKind guide);

    // Active constraints that relate this item, in activation order.
    [[nodiscard]] const std::vector<Constraint>& constraints() const { return constraints_; }
    void addConstraint(const Constraint& constraint);
    void removeConstraint(const Constraint& constraint);

    // Content hugging and compression resistance, per axis.
    [[nodiscard]] float huggingPriority(LayoutAxis axis) const { return hugging_[index(axis)]; }
    [[nodiscard]] float compressionResistancePriority(LayoutAxis axis) const { return compression_[index(axis)]; }
    void setHuggingPriority(LayoutAxis axis, float priority) { hugging_[index(axis)] = priority; }
    void setCompressionResistancePriority(LayoutAxis axis, float priority) { compression_[index(axis)] = priority; }

    // The item's intrinsic content size, measured once after each invalidation.
    [[nodiscard]] Size intrinsicContentSize();
    // The intrinsic height for `width`, asked for once per width after each invalidation.
    [[nodiscard]] double intrinsicHeightForWidth(double width);
    // The height for the width asked for last, if still valid.
    [[nodiscard]] std::optional<double> lastIntrinsicHeightForWidth() const;
    void invalidateIntrinsicContentSize();

private:
    static std::size_t index(LayoutAxis axis) { return axis == LayoutAxis::Horizontal ? 0 : 1; }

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
