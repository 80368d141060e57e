#pragma once

#include <memory>

#include "Platform/UI/Layout/Constraint.h"

namespace platform {

class LayoutItem;

enum class LayoutAxis { Horizontal, Vertical };

// Priorities of constraints, content hugging and compression resistance: 1..1000, where
// 1000 is required (see LayoutStrength for how they weigh against each other).
struct LayoutPriority {
    static constexpr float required = 1000;
    static constexpr float defaultHigh = 750;  // compression resistance
    static constexpr float defaultLow = 250;   // content hugging
};

// The edges, centres and dimensions a constraint can relate. Leading and trailing are
// left and right: the layout runs left to right only.
enum class LayoutAttribute { Leading, Trailing, Left, Right, Top, Bottom, CenterX, CenterY, Width, Height };

// Which rectangle of a view an anchor belongs to: its frame, or its frame inset by its
// layout margins. The layout margins and the safe area are the same insets: the part of
// the device's top and bottom layout margins (Screen::layoutMargins) that the view covers,
// so a full-screen view's guide lies the device's margins inside it and a view clear of
// the screen's edges has no margins. They are measured on the layout's own positions,
// which ignore scrolling and transforms.
enum class LayoutGuideKind { Frame, LayoutMargins };

// One attribute of one view, the start of a `Constraint`. Anchors are values that observe
// their view: they and the constraints made from them do not keep the view alive, and a
// constraint whose view is gone can no longer be activated. The three typed anchors below
// keep x positions, y positions and dimensions apart at compile time.
class LayoutAnchor {
public:
    LayoutAnchor(std::weak_ptr<LayoutItem> item, LayoutAttribute attribute, LayoutGuideKind guide)
        : item_(std::move(item)), attribute_(attribute), guide_(guide)
    {
    }

    [[nodiscard]] const std::weak_ptr<LayoutItem>& item() const { return item_; }
    [[nodiscard]] LayoutAttribute attribute() const { return attribute_; }
    [[nodiscard]] LayoutGuideKind guide() const { return guide_; }

protected:
    [[nodiscard]] Constraint make(LayoutRelation relation, const LayoutAnchor* other, double multiplier,
                                  double constant) const;

private:
    std::weak_ptr<LayoutItem> item_;
    LayoutAttribute attribute_;
    LayoutGuideKind guide_;
};

// Leading, trailing, left, right, centre x. `a.equalTo(b, c)` reads a = b + c.
class LayoutXAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    [[nodiscard]] Constraint equalTo(const LayoutXAxisAnchor& other, double constant = 0) const
    {
        return make(LayoutRelation::Equal, &other, 1, constant);
    }
    [[nodiscard]] Constraint greaterThanOrEqualTo(const LayoutXAxisAnchor& other, double constant = 0) const
    {
        return make(LayoutRelation::GreaterOrEqual, &other, 1, constant);
    }
    [[nodiscard]] Constraint lessThanOrEqualTo(const LayoutXAxisAnchor& other, double constant = 0) const
    {
        return make(LayoutRelation::LessOrEqual, &other, 1, constant);
    }
};

// Top, bottom, centre y. `a.equalTo(b, c)` reads a = b + c.
class LayoutYAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    [[nodiscard]] Constraint equalTo(const LayoutYAxisAnchor& other, double constant = 0) const
    {
        return make(LayoutRelation::Equal, &other, 1, constant);
    }
    [[nodiscard]] Constraint greaterThanOrEqualTo(const LayoutYAxisAnchor& other, double constant = 0) const
    {
        return make(LayoutRelation::GreaterOrEqual, &other, 1, constant);
    }
    [[nodiscard]] Constraint lessThanOrEqualTo(const LayoutYAxisAnchor& other, double constant = 0) const
    {
        return make(LayoutRelation::LessOrEqual, &other, 1, constant);
    }
};

// Width and height. `a.equalTo(b, m, c)` reads a = m × b + c; the constant forms relate the
// dimension to a number.
class LayoutDimension : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    [[nodiscard]] Constraint equalTo(const LayoutDimension& other, double constant = 0) const
    {
        return make(LayoutRelation::Equal, &other, 1, constant);
    }
    [[nodiscard]] Constraint equalTo(const LayoutDimension& other, double multiplier, double constant) const
    {
        return make(LayoutRelation::Equal, &other, multiplier, constant);
    }
    [[nodiscard]] Constraint greaterThanOrEqualTo(const LayoutDimension& other, double multiplier = 1,
                                                  double constant = 0) const
    {
        return make(LayoutRelation::GreaterOrEqual, &other, multiplier, constant);
    }
    [[nodiscard]] Constraint lessThanOrEqualTo(const LayoutDimension& other, double multiplier = 1,
                                               double constant = 0) const
    {
        return make(LayoutRelation::LessOrEqual, &other, multiplier, constant);
    }
    [[nodiscard]] Constraint equalToConstant(double constant) const
    {
        return make(LayoutRelation::Equal, nullptr, 0, constant);
    }
    [[nodiscard]] Constraint greaterThanOrEqualToConstant(double constant) const
    {
        return make(LayoutRelation::GreaterOrEqual, nullptr, 0, constant);
    }
    [[nodiscard]] Constraint lessThanOrEqualToConstant(double constant) const
    {
        return make(LayoutRelation::LessOrEqual, nullptr, 0, constant);
    }
};

// The anchors of one of a view's rectangles (see LayoutGuideKind).
class LayoutGuide {
public:
    LayoutGuide(std::weak_ptr<LayoutItem> item, LayoutGuideKind kind) : item_(std::move(item)), kind_(kind) {}

    [[nodiscard]] LayoutXAxisAnchor leadingAnchor() const { return {item_, LayoutAttribute::Leading, kind_}; }
    [[nodiscard]] LayoutXAxisAnchor trailingAnchor() const { return {item_, LayoutAttribute::Trailing, kind_}; }
    [[nodiscard]] LayoutXAxisAnchor leftAnchor() const { return {item_, LayoutAttribute::Left, kind_}; }
    [[nodiscard]] LayoutXAxisAnchor rightAnchor() const { return {item_, LayoutAttribute::Right, kind_}; }
    [[nodiscard]] LayoutXAxisAnchor centerXAnchor() const { return {item_, LayoutAttribute::CenterX, kind_}; }
    [[nodiscard]] LayoutYAxisAnchor topAnchor() const { return {item_, LayoutAttribute::Top, kind_}; }
    [[nodiscard]] LayoutYAxisAnchor bottomAnchor() const { return {item_, LayoutAttribute::Bottom, kind_}; }
    [[nodiscard]] LayoutYAxisAnchor centerYAnchor() const { return {item_, LayoutAttribute::CenterY, kind_}; }
    [[nodiscard]] LayoutDimension widthAnchor() const { return {item_, LayoutAttribute::Width, kind_}; }
    [[nodiscard]] LayoutDimension heightAnchor() const { return {item_, LayoutAttribute::Height, kind_}; }

private:
    std::weak_ptr<LayoutItem> item_;
    LayoutGuideKind kind_;
};

}  // namespace platform
