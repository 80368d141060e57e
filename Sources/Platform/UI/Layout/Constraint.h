#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Layout/LayoutConstraint.h"

namespace platform {

class LayoutAnchor;
class LayoutItem;

// A constraint between views' anchors, made by the anchors' `equalTo`,
// `greaterThanOrEqualTo`, `lessThanOrEqualTo` and `equalToConstant` forms:
//     first.attribute relation multiplier × second.attribute + constant
// (the constant alone for the constant forms). It does nothing until activated.
//
// A cheap shared handle: copies are the same constraint and equality goes by identity. A
// default-made handle is empty; every call on it does nothing and answers defaults.
//
// Active constraints belong to the views they relate and are solved by the layout engine
// of the window those views are in (ConstraintLayoutEngine), at the next layout pass; a
// constraint activated before its views are in a window waits for it. The view of the
// first anchor is the one the constraint lays out (see ConstraintLayoutEngine for which
// views take their frames from the solver).
//
// When a view leaves its superview, every active constraint between a view of the subtree
// that left and a view outside it is deactivated for good, as phone toolkits do.
// Main thread only.
class Constraint {
public:
    Constraint() = default;

    [[nodiscard]] bool isValid() const { return data_ != nullptr; }

    // Activating a constraint whose views are gone is refused with a console line and
    // leaves the constraint inactive. Contract: its views are in one tree (they have a
    // common ancestor).
    void activate();
    void deactivate();
    [[nodiscard]] bool isActive() const;
    void setActive(bool active) { active ? activate() : deactivate(); }

    static void activate(const std::vector<Constraint>& constraints);
    static void deactivate(const std::vector<Constraint>& constraints);

    [[nodiscard]] double constant() const;
    // Takes effect at the next layout pass; an active constraint is replaced in the
    // solver, which costs about as little as the change itself.
    void setConstant(double constant);

    [[nodiscard]] double multiplier() const;

    // 1..1000; 1000 (the default) is required. A constraint below required gives way to
    // stronger ones and is kept as close as they allow.
    [[nodiscard]] float priority() const;
    void setPriority(float priority);

    // Chainable forms for building: `a.equalTo(b).withPriority(750)`.
    Constraint withPriority(float priority) const;
    Constraint withIdentifier(std::string identifier) const;

    // Shown in console lines about this constraint.
    [[nodiscard]] std::string identifier() const;

    [[nodiscard]] const LayoutAnchor& firstAnchor() const;
    // Null for the constant forms.
    [[nodiscard]] const LayoutAnchor* secondAnchor() const;
    [[nodiscard]] LayoutRelation relation() const;

    // Bumped by every change of constant or priority, so that the engine sees what to
    // replace in its solver.
    [[nodiscard]] std::uint64_t revision() const;

    // A description for console lines: identifier, views and relation.
    [[nodiscard]] std::string description() const;

    friend bool operator==(const Constraint& a, const Constraint& b) { return a.data_ == b.data_; }

private:
    friend class LayoutAnchor;
    friend struct std::hash<Constraint>;

    struct Data;
    explicit Constraint(std::shared_ptr<Data> data) : data_(std::move(data)) {}

    void detachFromItems();

    std::shared_ptr<Data> data_;
};

}  // namespace platform

template <>
struct std::hash<platform::Constraint> {
    std::size_t operator()(const platform::Constraint& constraint) const noexcept
    {
        return std::hash<const void*>{}(constraint.data_.get());
    }
};
