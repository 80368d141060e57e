/*
 * Reduces each constraint to one difference, lhs minus rhs, computed at construction, so later
 * checks only compare its value with zero.
 */
#include "Platform/UI/Layout/LayoutConstraint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

double clampedStrength(double strength)
{
    // NaN skips the clamp and stays visible to the solver, while positive infinity is clamped to
    // required.
    if (std::isnan(strength)) return strength;
    return std::clamp(strength, 0.0, LayoutStrength::required);
}

}  // namespace

LayoutConstraint::LayoutConstraint(LayoutExpression lhs, LayoutRelation relation, LayoutExpression rhs, double strength)
{
    // Must come before the moves below, which empty both sides.
    LayoutExpression expression = lhs - rhs;
    data_ = std::make_shared<const Data>(
        Data{std::move(lhs), relation, std::move(rhs), clampedStrength(strength), std::move(expression)});
}

LayoutConstraint LayoutConstraint::withStrength(double strength) const
{
    // Builds fresh data, so the result never equals this constraint, even at the same strength.
    return LayoutConstraint(data_->lhs, data_->relation, data_->rhs, strength);
}

bool LayoutConstraint::isSatisfied(double tolerance) const
{
    // For a >= b + 10 with a = 12 and b = 5 this is -3, so the check fails.
    const double value = data_->expression.value();
    switch (data_->relation) {
        case LayoutRelation::LessOrEqual:
            return value <= tolerance;
        case LayoutRelation::Equal:
            return std::abs(value) <= tolerance;
        case LayoutRelation::GreaterOrEqual:
            return value >= -tolerance;
    }
    return false;
}

}  // namespace platform
