#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "Platform/UI/Layout/LayoutExpression.h"
#include "Platform/UI/Layout/LayoutStrength.h"

namespace platform {

enum class LayoutRelation { LessOrEqual, Equal, GreaterOrEqual };

// `lhs relation rhs` at a strength. An immutable shared handle: copies are the same
// constraint, and equality and hashing go by identity, so two constraints built alike
// are still two constraints. To change a constant, remove the constraint from the
// solver and add a new one; the solver does that incrementally.
class LayoutConstraint {
public:
    // The strength is clamped into [0, LayoutStrength::required]; NaN is kept and makes the
    // solver refuse the constraint.
    LayoutConstraint(LayoutExpression lhs, LayoutRelation relation, LayoutExpression rhs,
                     double strength = LayoutStrength::required);

    [[nodiscard]] const LayoutExpression& lhs() const { return data_->lhs; }
    [[nodiscard]] LayoutRelation relation() const { return data_->relation; }
    [[nodiscard]] const LayoutExpression& rhs() const { return data_->rhs; }
    [[nodiscard]] double strength() const { return data_->strength; }
    [[nodiscard]] bool isRequired() const { return LayoutStrength::isRequired(data_->strength); }

    // `lhs - rhs`: the constraint reads `expression() relation 0`.
    [[nodiscard]] const LayoutExpression& expression() const { return data_->expression; }

    // A new constraint like this one at another strength.
    [[nodiscard]] LayoutConstraint withStrength(double strength) const;

    // Whether the variables' current values satisfy the constraint within `tolerance`.
    [[nodiscard]] bool isSatisfied(double tolerance = 1.0e-6) const;

    friend bool operator==(const LayoutConstraint& a, const LayoutConstraint& b) { return a.data_ == b.data_; }

private:
    friend struct std::hash<LayoutConstraint>;

    struct Data {
        LayoutExpression lhs;
        LayoutRelation relation;
        LayoutExpression rhs;
        double strength;
        LayoutExpression expression;
    };

    std::shared_ptr<const Data> data_;
};

}  // namespace platform

template <>
struct std::hash<platform::LayoutConstraint> {
    std::size_t operator()(const platform::LayoutConstraint& constraint) const noexcept
    {
        return std::hash<const void*>{}(constraint.data_.get());
    }
};
