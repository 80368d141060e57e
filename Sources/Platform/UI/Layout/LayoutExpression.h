#pragma once

#include <utility>
#include <vector>

#include "Platform/UI/Layout/LayoutVariable.h"

namespace platform {

// One variable times a coefficient inside a `LayoutExpression`.
struct LayoutTerm {
    LayoutVariable variable;
    double coefficient = 1.0;
};

// A linear expression: a sum of terms plus a constant, built with the operators below,
// e.g. `right - (left + width)` or `0.5 * (top + bottom) + 10.0`. A variable may appear in
// several terms; the solver adds them up. Only linear forms exist: there is no
// variable times variable.
class LayoutExpression {
public:
    LayoutExpression(double constant = 0.0) : constant_(constant) {}
    LayoutExpression(const LayoutVariable& variable) : terms_{LayoutTerm{variable, 1.0}} {}
    LayoutExpression(LayoutTerm term) : terms_{std::move(term)} {}
    explicit LayoutExpression(std::vector<LayoutTerm> terms, double constant = 0.0)
        : terms_(std::move(terms)), constant_(constant)
    {
    }

    [[nodiscard]] const std::vector<LayoutTerm>& terms() const { return terms_; }
    [[nodiscard]] double constant() const { return constant_; }

    // The expression evaluated with the variables' current values.
    [[nodiscard]] double value() const;

    LayoutExpression& operator+=(const LayoutExpression& other);
    LayoutExpression& operator-=(const LayoutExpression& other);
    LayoutExpression& operator*=(double factor);
    LayoutExpression& operator/=(double divisor) { return *this *= 1.0 / divisor; }

private:
    std::vector<LayoutTerm> terms_;
    double constant_ = 0.0;
};

[[nodiscard]] LayoutExpression operator+(LayoutExpression a, const LayoutExpression& b);
[[nodiscard]] LayoutExpression operator-(LayoutExpression a, const LayoutExpression& b);
[[nodiscard]] LayoutExpression operator-(LayoutExpression expression);
[[nodiscard]] LayoutExpression operator*(LayoutExpression expression, double factor);
[[nodiscard]] LayoutExpression operator*(double factor, LayoutExpression expression);
[[nodiscard]] LayoutExpression operator/(LayoutExpression expression, double divisor);

}  // namespace platform
