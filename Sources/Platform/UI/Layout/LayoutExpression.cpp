/*
 * Does arithmetic on flat term lists: the compound operators edit an expression in place, and the
 * free operators apply them to a by-value copy and return it. Terms are never merged or dropped
 * here, so a variable can appear repeatedly and a zero coefficient stays in the list.
 */
#include "Platform/UI/Layout/LayoutExpression.h"

namespace platform {

double LayoutExpression::value() const
{
    double sum = constant_;
    // Repeated variables add up: 2x - x + 3 at x = 4 gives 3 + 8 - 4 = 7.
    for (const auto& term : terms_) sum += term.coefficient * term.variable.value();
    return sum;
}

LayoutExpression& LayoutExpression::operator+=(const LayoutExpression& other)
{
    terms_.insert(terms_.end(), other.terms_.begin(), other.terms_.end());
    constant_ += other.constant_;
    return *this;
}

LayoutExpression& LayoutExpression::operator-=(const LayoutExpression& other)
{
    terms_.reserve(terms_.size() + other.terms_.size());
    // Subtraction appends negated terms, so x - x keeps two terms with coefficients 1 and -1.
    for (const auto& term : other.terms_) terms_.push_back(LayoutTerm{term.variable, -term.coefficient});
    constant_ -= other.constant_;
    return *this;
}

LayoutExpression& LayoutExpression::operator*=(double factor)
{
    for (auto& term : terms_) term.coefficient *= factor;
    constant_ *= factor;
    return *this;
}

LayoutExpression operator+(LayoutExpression a, const LayoutExpression& b)
{
    return a += b;
}
LayoutExpression operator-(LayoutExpression a, const LayoutExpression& b)
{
    return a -= b;
}
LayoutExpression operator-(LayoutExpression expression)
{
    return expression *= -1.0;
}
LayoutExpression operator*(LayoutExpression expression, double factor)
{
    return expression *= factor;
}
LayoutExpression operator*(double factor, LayoutExpression expression)
{
    return expression *= factor;
}
LayoutExpression operator/(LayoutExpression expression, double divisor)
{
    // Multiplies by the reciprocal, so the constant and every coefficient are scaled by 1 /
    // divisor.
    return expression /= divisor;
}

}  // namespace platform
