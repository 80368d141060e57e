#include "Platform/UI/Layout/ConstraintSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr double kEpsilon = 1.0e-8;

bool nearZero(double value)
{
    return std::abs(value) < kEpsilon;
}

// External symbols are the user's variables and are unrestricted; slack, error and dummy
// symbols are the solver's own and never go below zero. Dummies mark required equalities
// and must stay at zero, so they never enter the basis to improve the objective.
enum class SymbolKind : std::uint8_t { Invalid, External, Slack, Error, Dummy };

struct Symbol {
    std::uint64_t id = 0;
    SymbolKind kind = SymbolKind::Invalid;

    [[nodiscard]] bool valid() const { return kind != SymbolKind::Invalid; }
    [[nodiscard]] bool isPivotable() const { return kind == SymbolKind::Slack || kind == SymbolKind::Error; }

    friend bool operator==(Symbol a, Symbol b) { return a.id == b.id; }
    friend bool operator<(Symbol a, Symbol b) { return a.id < b.id; }
};

struct Cell {
    Symbol symbol;
    double coefficient;
};

// `basic = constant + sum(coefficient * symbol)`, cells sorted by symbol id so that rows
// combine by merging and every scan visits symbols in creation order.
class Row {
public:
    Row() = default;
    explicit Row(double constant) : constant_(constant) {}

    [[nodiscard]] const std::vector<Cell>& cells() const { return cells_; }
    [[nodiscard]] double constant() const { return constant_; }

    double add(double value) { return constant_ += value; }

    [[nodiscard]] double coefficientFor(Symbol symbol) const
    {
        const auto it = lowerBound(symbol);
        return it != cells_.end() && it->symbol == symbol ? it->coefficient : 0.0;
    }

    void insert(Symbol symbol, double coefficient)
    {
        const auto it = lowerBound(symbol);
        if (it != cells_.end() && it->symbol == symbol) {
            it->coefficient += coefficient;
            if (nearZero(it->coefficient)) cells_.erase(it);
            return;
        }
        if (!nearZero(coefficient)) cells_.insert(it, Cell{symbol, coefficient});
    }

    // Adds `other` times `factor`.
    void insert(const Row& other, double factor)
    {
        constant_ += other.constant_ * factor;
        if (other.cells_.size() == 1) {
            insert(other.cells_.front().symbol, other.cells_.front().coefficient * factor);
            return;
        }
        std::vector<Cell> merged;
        merged.reserve(cells_.size() + other.cells_.size());
        auto mine = cells_.begin();
        auto theirs = other.cells_.begin();
        while (mine != cells_.end() || theirs != other.cells_.end()) {
            if (theirs == other.cells_.end() || (mine != cells_.end() && mine->symbol < theirs->symbol)) {
                merged.push_back(*mine++);
            } else if (mine == cells_.end() || theirs->symbol < mine->symbol) {
                const double coefficient = theirs->coefficient * factor;
                if (!nearZero(coefficient)) merged.push_back(Cell{theirs->symbol, coefficient});
                ++theirs;
            } else {
                const double coefficient = mine->coefficient + theirs->coefficient * factor;
                if (!nearZero(coefficient)) merged.push_back(Cell{mine->symbol, coefficient});
                ++mine;
                ++theirs;
            }
        }
        cells_.swap(merged);
    }

    void remove(Symbol symbol)
    {
        const auto it = lowerBound(symbol);
        if (it != cells_.end() && it->symbol == symbol) cells_.erase(it);
    }

    void reverseSign()
    {
        constant_ = -constant_;
        for (auto& cell : cells_) cell.coefficient = -cell.coefficient;
    }

    // Turns `0 = constant + c * symbol + rest` into `symbol = -(constant + rest) / c`; the
    // row's basic symbol becomes `symbol`. `symbol` must be in the row.
    void solveFor(Symbol symbol)
    {
        const auto it = lowerBound(symbol);
        const double factor = -1.0 / it->coefficient;
        cells_.erase(it);
        constant_ *= factor;
        for (auto& cell : cells_) cell.coefficient *= factor;
    }

    // Turns `lhs = row` into `rhs = ...`, with `lhs` moved into the row.
    void solveFor(Symbol lhs, Symbol rhs)
    {
        insert(lhs, -1.0);
        solveFor(rhs);
    }

    // Replaces `symbol` by the expression `row` stands for.
    void substitute(Symbol symbol, const Row& row)
    {
        const auto it = lowerBound(symbol);
        if (it == cells_.end() || !(it->symbol == symbol)) return;
        const double coefficient = it->coefficient;
        cells_.erase(it);
        insert(row, coefficient);
    }

private:
    [[nodiscard]] std::vector<Cell>::iterator lowerBound(Symbol symbol)
    {
        return std::lower_bound(cells_.begin(), cells_.end(), symbol,
                                [](const Cell& cell, Symbol s) { return cell.symbol < s; });
    }
    [[nodiscard]] std::vector<Cell>::const_iterator lowerBound(Symbol symbol) const
    {
        return std::lower_bound(cells_.begin(), cells_.end(), symbol,
                                [](const Cell& cell, Symbol s) { return cell.symbol < s; });
    }

    std::vector<Cell> cells_;
    double constant_ = 0.0;
};

// The symbols a constraint brought into the tableau: `marker` identifies its row (a slack,
// a dummy or the positive error); `other` is the second error symbol, if any.
struct Tag {
    Symbol marker;
    Symbol other;
};

struct VariableInfo {
    Symbol symbol;
    std::size_t references = 0;
};

struct EditInfo {
    LayoutConstraint constraint;
    Tag tag;
    double constant = 0.0;
};

bool isFinite(const LayoutExpression& expression)
{
    if (!std::isfinite(expression.constant())) return false;
    return std::all_of(expression.terms().begin(), expression.terms().end(),
                       [](const LayoutTerm& term) { return std::isfinite(term.coefficient); });
}

}  // namespace

struct ConstraintSolver::State {
    std::unordered_map<LayoutConstraint, Tag> constraints;
    std::unordered_map<LayoutVariable, VariableInfo> variables;
    std::unordered_map<LayoutVariable, EditInfo> edits;
    // Keyed by the basic symbol; ordered so that scans and ties follow creation order.
    std::map<Symbol, Row> rows;
    Row objective;
    std::optional<Row> artificial;
    std::vector<Symbol> infeasibleRows;
    std::uint64_t nextId = 1;

    Symbol makeSymbol(SymbolKind kind) { return Symbol{nextId++, kind}; }

    Symbol symbolFor(const LayoutVariable& variable)
    {
        auto [it, inserted] = variables.try_emplace(variable);
        if (inserted) it->second.symbol = makeSymbol(SymbolKind::External);
        return it->second.symbol;
    }

    void retainVariables(const LayoutConstraint& constraint)
    {
        for (const auto& term : constraint.expression().terms()) ++variables.at(term.variable).references;
    }

    // Forgets the variables of `constraint` that nothing refers to any more. A forgotten
    // variable that is basic takes its row along: no other row mentions a basic symbol.
    void releaseVariables(const LayoutConstraint& constraint, bool wasRetained)
    {
        for (const auto& term : constraint.expression().terms()) {
            const auto it = variables.find(term.variable);
            if (it == variables.end()) continue;
            if (wasRetained) --it->second.references;
            if (it->second.references > 0) continue;
            rows.erase(it->second.symbol);
            variables.erase(it);
        }
    }

    // The constraint as a row in terms of the current non-basic symbols, with its slack,
    // error or dummy symbols added and its errors weighed into the objective.
    Row createRow(const LayoutConstraint& constraint, Tag& tag)
    {
        const LayoutExpression& expression = constraint.expression();
        Row row(expression.constant());
        for (const auto& term : expression.terms()) {
            if (nearZero(term.coefficient)) continue;
            const Symbol symbol = symbolFor(term.variable);
            if (const auto basic = rows.find(symbol); basic != rows.end()) {
                row.insert(basic->second, term.coefficient);
            } else {
                row.insert(symbol, term.coefficient);
            }
        }

        const double strength = constraint.strength();
        const bool required = LayoutStrength::isRequired(strength);
        switch (constraint.relation()) {
            case LayoutRelation::LessOrEqual:
            case LayoutRelation::GreaterOrEqual: {
                const double coefficient = constraint.relation() == LayoutRelation::LessOrEqual ? 1.0 : -1.0;
                tag.marker = makeSymbol(SymbolKind::Slack);
                row.insert(tag.marker, coefficient);
                if (!required) {
                    tag.other = makeSymbol(SymbolKind::Error);
                    row.insert(tag.other, -coefficient);
                    objective.insert(tag.other, strength);
                }
                break;
            }
            case LayoutRelation::Equal:
                if (required) {
                    tag.marker = makeSymbol(SymbolKind::Dummy);
                    row.insert(tag.marker, 1.0);
                } else {
                    tag.marker = makeSymbol(SymbolKind::Error);
                    tag.other = makeSymbol(SymbolKind::Error);
                    row.insert(tag.marker, -1.0);
                    row.insert(tag.other, 1.0);
                    objective.insert(tag.marker, strength);
                    objective.insert(tag.other, strength);
                }
                break;
        }
        if (row.constant() < 0.0) row.reverseSign();
        return row;
    }

    // The symbol to make basic for a new row: an external variable if there is one, else
    // the constraint's own slack or error when it has a negative coefficient.
    static Symbol chooseSubject(const Row& row, const Tag& tag)
    {
        for (const auto& cell : row.cells()) {
            if (cell.symbol.kind == SymbolKind::External) return cell.symbol;
        }
        if (tag.marker.isPivotable() && row.coefficientFor(tag.marker) < 0.0) return tag.marker;
        if (tag.other.isPivotable() && row.coefficientFor(tag.other) < 0.0) return tag.other;
        return {};
    }

    static bool allDummies(const Row& row)
    {
        return std::all_of(row.cells().begin(), row.cells().end(),
                           [](const Cell& cell) { return cell.symbol.kind == SymbolKind::Dummy; });
    }

    void substitute(Symbol symbol, const Row& row)
    {
        for (auto& [basic, other] : rows) {
            other.substitute(symbol, row);
            if (basic.kind != SymbolKind::External && other.constant() < 0.0 && !nearZero(other.constant())) {
                infeasibleRows.push_back(basic);
            }
        }
        objective.substitute(symbol, row);
        if (artificial) artificial->substitute(symbol, row);
    }

    void pivot(std::map<Symbol, Row>::iterator leavingRow, Symbol entering)
    {
        const Symbol leaving = leavingRow->first;
        Row row = std::move(leavingRow->second);
        rows.erase(leavingRow);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        rows.emplace(entering, std::move(row));
    }

    // Bland's rule: the first symbol in creation order that improves the objective.
    static Symbol enteringSymbol(const Row& objectiveRow)
    {
        for (const auto& cell : objectiveRow.cells()) {
            if (cell.symbol.kind != SymbolKind::Dummy && cell.coefficient < 0.0 && !nearZero(cell.coefficient)) {
                return cell.symbol;
            }
        }
        return {};
    }

    // The restricted row that limits `entering` first; the earliest such row among ties.
    std::map<Symbol, Row>::iterator leavingRow(Symbol entering)
    {
        double ratio = std::numeric_limits<double>::infinity();
        auto found = rows.end();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (it->first.kind == SymbolKind::External) continue;
            const double coefficient = it->second.coefficientFor(entering);
            if (coefficient >= 0.0) continue;
            const double candidate = -it->second.constant() / coefficient;
            if (candidate < ratio) {
                ratio = candidate;
                found = it;
            }
        }
        return found;
    }

    // Primal simplex on `objectiveRow` (the objective or the artificial one).
    void optimize(const Row& objectiveRow)
    {
        for (;;) {
            const Symbol entering = enteringSymbol(objectiveRow);
            if (!entering.valid()) return;
            const auto leaving = leavingRow(entering);
            // An objective of non-negative errors is bounded below; no row means the
            // objective is already as small as rounding allows.
            if (leaving == rows.end()) return;
            pivot(leaving, entering);
        }
    }

    // Dual simplex: restores feasibility after a suggestion while keeping optimality.
    void dualOptimize()
    {
        while (!infeasibleRows.empty()) {
            const Symbol leaving = infeasibleRows.back();
            infeasibleRows.pop_back();
            const auto it = rows.find(leaving);
            if (it == rows.end() || nearZero(it->second.constant()) || it->second.constant() >= 0.0) continue;
            const Symbol entering = dualEnteringSymbol(it->second);
            if (!entering.valid()) continue;
            pivot(it, entering);
        }
    }

    Symbol dualEnteringSymbol(const Row& row) const
    {
        double ratio = std::numeric_limits<double>::infinity();
        Symbol entering;
        for (const auto& cell : row.cells()) {
            if (cell.coefficient <= 0.0 || cell.symbol.kind == SymbolKind::Dummy) continue;
            const double candidate = objective.coefficientFor(cell.symbol) / cell.coefficient;
            if (candidate < ratio) {
                ratio = candidate;
                entering = cell.symbol;
            }
        }
        return entering;
    }

    // Adds a row that has no obvious subject through a temporary artificial variable that
    // must be driven to zero. On failure the row is dropped and every other row still
    // describes the same system, only in another basis.
    bool addWithArtificialVariable(const Row& row)
    {
        const Symbol art = makeSymbol(SymbolKind::Slack);
        rows.emplace(art, row);
        artificial = row;
        optimize(*artificial);
        const bool success = nearZero(artificial->constant());
        artificial.reset();

        if (const auto it = rows.find(art); it != rows.end()) {
            if (!success || it->second.cells().empty()) {
                rows.erase(it);
                return success;
            }
            Symbol entering;
            for (const auto& cell : it->second.cells()) {
                if (cell.symbol.isPivotable()) {
                    entering = cell.symbol;
                    break;
                }
            }
            if (!entering.valid()) entering = it->second.cells().front().symbol;
            pivot(it, entering);
        }
        for (auto& [basic, other] : rows) other.remove(art);
        objective.remove(art);
        return success;
    }

    void removeMarkerEffects(Symbol marker, double strength)
    {
        if (const auto it = rows.find(marker); it != rows.end()) {
            objective.insert(it->second, -strength);
        } else {
            objective.insert(marker, -strength);
        }
    }

    // The row to pivot a non-basic marker into the basis with when its constraint goes:
    // the most restrictive restricted row, else any restricted row, else an external one.
    std::map<Symbol, Row>::iterator markerLeavingRow(Symbol marker)
    {
        const double infinity = std::numeric_limits<double>::infinity();
        double negativeRatio = infinity;
        double positiveRatio = infinity;
        auto first = rows.end();
        auto second = rows.end();
        auto third = rows.end();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            const double coefficient = it->second.coefficientFor(marker);
            if (coefficient == 0.0) continue;
            if (it->first.kind == SymbolKind::External) {
                if (third == rows.end()) third = it;
            } else if (coefficient < 0.0) {
                const double ratio = -it->second.constant() / coefficient;
                if (ratio < negativeRatio) {
                    negativeRatio = ratio;
                    first = it;
                }
            } else {
                const double ratio = it->second.constant() / coefficient;
                if (ratio < positiveRatio) {
                    positiveRatio = ratio;
                    second = it;
                }
            }
        }
        if (first != rows.end()) return first;
        if (second != rows.end()) return second;
        return third;
    }

    bool add(const LayoutConstraint& constraint)
    {
        if (constraints.contains(constraint)) return false;
        if (std::isnan(constraint.strength()) || !isFinite(constraint.expression())) return false;

        Tag tag;
        Row row = createRow(constraint, tag);
        Symbol subject = chooseSubject(row, tag);
        if (!subject.valid() && allDummies(row)) {
            if (!nearZero(row.constant())) {
                releaseVariables(constraint, false);
                return false;
            }
            subject = tag.marker;
        }
        if (subject.valid()) {
            row.solveFor(subject);
            substitute(subject, row);
            rows.emplace(subject, std::move(row));
        } else if (!addWithArtificialVariable(row)) {
            // Only required constraints get here, and they put nothing into the objective;
            // the artificial pass may have left another optimal basis, so settle it again.
            releaseVariables(constraint, false);
            optimize(objective);
            infeasibleRows.clear();
            return false;
        }

        constraints.emplace(constraint, tag);
        retainVariables(constraint);
        optimize(objective);
        infeasibleRows.clear();
        return true;
    }

    bool remove(const LayoutConstraint& constraint)
    {
        const auto found = constraints.find(constraint);
        if (found == constraints.end()) return false;
        const Tag tag = found->second;
        constraints.erase(found);

        // The errors leave the objective before any pivot, or the pivots would carry them
        // into it again.
        if (tag.marker.kind == SymbolKind::Error) removeMarkerEffects(tag.marker, constraint.strength());
        if (tag.other.kind == SymbolKind::Error) removeMarkerEffects(tag.other, constraint.strength());

        if (const auto it = rows.find(tag.marker); it != rows.end()) {
            rows.erase(it);
        } else if (const auto leaving = markerLeavingRow(tag.marker); leaving != rows.end()) {
            const Symbol leavingSymbol = leaving->first;
            Row row = std::move(leaving->second);
            rows.erase(leaving);
            row.solveFor(leavingSymbol, tag.marker);
            substitute(tag.marker, row);
        }

        releaseVariables(constraint, true);
        optimize(objective);
        infeasibleRows.clear();
        return true;
    }

    void suggest(EditInfo& info, double value)
    {
        const double delta = value - info.constant;
        info.constant = value;

        if (const auto it = rows.find(info.tag.marker); it != rows.end()) {
            if (it->second.add(-delta) < 0.0) infeasibleRows.push_back(it->first);
        } else if (const auto other = rows.find(info.tag.other); other != rows.end()) {
            if (other->second.add(delta) < 0.0) infeasibleRows.push_back(other->first);
        } else {
            for (auto& [basic, row] : rows) {
                const double coefficient = row.coefficientFor(info.tag.marker);
                if (coefficient != 0.0 && row.add(delta * coefficient) < 0.0 && basic.kind != SymbolKind::External) {
                    infeasibleRows.push_back(basic);
                }
            }
        }
        dualOptimize();
    }
};

ConstraintSolver::ConstraintSolver() : state_(std::make_unique<State>()) {}
ConstraintSolver::~ConstraintSolver() = default;
ConstraintSolver::ConstraintSolver(ConstraintSolver&&) noexcept = default;
ConstraintSolver& ConstraintSolver::operator=(ConstraintSolver&&) noexcept = default;

bool ConstraintSolver::addConstraint(const LayoutConstraint& constraint)
{
    return state_->add(constraint);
}

bool ConstraintSolver::removeConstraint(const LayoutConstraint& constraint)
{
    return state_->remove(constraint);
}

bool ConstraintSolver::hasConstraint(const LayoutConstraint& constraint) const
{
    return state_->constraints.contains(constraint);
}

bool ConstraintSolver::addEditVariable(const LayoutVariable& variable, double strength)
{
    if (state_->edits.contains(variable)) return false;
    if (!std::isfinite(strength) || strength <= 0.0 || LayoutStrength::isRequired(strength)) return false;
    LayoutConstraint constraint(variable, LayoutRelation::Equal, 0.0, strength);
    if (!state_->add(constraint)) return false;
    state_->edits.emplace(variable, EditInfo{constraint, state_->constraints.at(constraint), 0.0});
    return true;
}

bool ConstraintSolver::removeEditVariable(const LayoutVariable& variable)
{
    const auto it = state_->edits.find(variable);
    if (it == state_->edits.end()) return false;
    const LayoutConstraint constraint = it->second.constraint;
    state_->edits.erase(it);
    state_->remove(constraint);
    return true;
}

bool ConstraintSolver::hasEditVariable(const LayoutVariable& variable) const
{
    return state_->edits.contains(variable);
}

bool ConstraintSolver::suggestValue(const LayoutVariable& variable, double value)
{
    const auto it = state_->edits.find(variable);
    if (it == state_->edits.end() || !std::isfinite(value)) return false;
    state_->suggest(it->second, value);
    return true;
}

void ConstraintSolver::updateVariables()
{
    for (const auto& [variable, info] : state_->variables) {
        const auto row = state_->rows.find(info.symbol);
        // Adding zero turns a negative zero into a positive one.
        variable.setValue((row == state_->rows.end() ? 0.0 : row->second.constant()) + 0.0);
    }
}

void ConstraintSolver::reset()
{
    state_ = std::make_unique<State>();
}

std::size_t ConstraintSolver::rowCount() const
{
    return state_->rows.size();
}

std::size_t ConstraintSolver::variableCount() const
{
    return state_->variables.size();
}

}  // namespace platform
