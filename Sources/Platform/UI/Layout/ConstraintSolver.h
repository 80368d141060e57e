#pragma once

#include <cstddef>
#include <memory>

#include "Platform/UI/Layout/LayoutConstraint.h"
#include "Platform/UI/Layout/LayoutVariable.h"

namespace platform {

// An incremental linear constraint solver in the manner of Cassowary: a simplex tableau
// kept in solved form while constraints come and go. Required constraints hold exactly;
// every weaker one adds its error, weighted by its strength, to an objective that is
// minimised. Edit variables take suggested values (dragging, animating a constant) through
// the dual simplex without re-solving.
//
// Every change is incremental: adding or removing a constraint pivots only what it
// touches, so changing a constant by removing a constraint and adding its replacement is
// cheap. Pivots choose the lowest symbol in creation order among equal candidates (Bland's
// rule), so the same calls give the same values on every run. Nothing throws: requests that
// cannot be met answer false and leave the system as it was.
//
// Cost: a row holds every parameter its basic variable depends on, so a long chain (each
// view's top below the one before) makes rows as long as the chain. Building such a chain
// grows faster than quadratically; keep one solver per independent layout where possible.
//
// Values are written into the variables only by `updateVariables`. Variables no longer
// used by any constraint or edit are forgotten (and keep their last value).
class ConstraintSolver {
public:
    ConstraintSolver();
    ~ConstraintSolver();
    ConstraintSolver(ConstraintSolver&&) noexcept;
    ConstraintSolver& operator=(ConstraintSolver&&) noexcept;
    ConstraintSolver(const ConstraintSolver&) = delete;
    ConstraintSolver& operator=(const ConstraintSolver&) = delete;

    // Adds a constraint. Answers false and changes nothing when the constraint is already in
    // the solver, has a coefficient, constant or strength that is not finite, or is required
    // and contradicts the required constraints already present.
    bool addConstraint(const LayoutConstraint& constraint);

    // Removes a constraint; false when it is not in the solver.
    bool removeConstraint(const LayoutConstraint& constraint);

    [[nodiscard]] bool hasConstraint(const LayoutConstraint& constraint) const;

    // Makes `variable` editable at `strength`, which must be finite, positive and below
    // required; its suggested value starts at 0. False when it is already an edit variable
    // or the strength is not allowed.
    bool addEditVariable(const LayoutVariable& variable, double strength);

    // False when `variable` is not an edit variable.
    bool removeEditVariable(const LayoutVariable& variable);

    [[nodiscard]] bool hasEditVariable(const LayoutVariable& variable) const;

    // Suggests a value for an edit variable and re-solves incrementally. False when
    // `variable` is not an edit variable or `value` is not finite.
    bool suggestValue(const LayoutVariable& variable, double value);

    // Writes the current solution into every variable the solver knows. Variables that
    // nothing determines come out as 0.
    void updateVariables();

    // Forgets every constraint, edit and variable. Variables keep their last values.
    void reset();

private:
    friend class ConstraintSolverTestApi;

    struct State;

    [[nodiscard]] std::size_t rowCount() const;
    [[nodiscard]] std::size_t variableCount() const;

    std::unique_ptr<State> state_;
};

}  // namespace platform
