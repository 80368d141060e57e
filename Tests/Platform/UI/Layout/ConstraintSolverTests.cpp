/*
 * Exercises a linear constraint solver through one cycle: add or remove constraints, or suggest
 * values for edit variables, then call updateVariables() and read the variables. Tables of small
 * systems cover relations and priorities, while a popup and a 200-row stack cover whole layouts
 * and repeated changes. Refused calls must leave the solver as it was, which is checked through
 * variable values and the sizes of its tableau. Removal works by a constraint's identity, so the
 * tests keep the constraint objects they will need again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Platform/UI/Layout/ConstraintSolver.h"

namespace platform {

// Passes on the solver's internal sizes, which reveal leftovers that the variable values alone
// would not show.
class ConstraintSolverTestApi {
public:
    [[nodiscard]] static std::size_t rowCount(const ConstraintSolver& solver) { return solver.rowCount(); }
    [[nodiscard]] static std::size_t variableCount(const ConstraintSolver& solver) { return solver.variableCount(); }
};

}  // namespace platform

namespace {

using platform::ConstraintSolver;
using platform::ConstraintSolverTestApi;
using platform::LayoutConstraint;
using platform::LayoutExpression;
using platform::LayoutRelation;
using platform::LayoutStrength;
using platform::LayoutVariable;

constexpr auto Equal = LayoutRelation::Equal;
constexpr auto LessOrEqual = LayoutRelation::LessOrEqual;
constexpr auto GreaterOrEqual = LayoutRelation::GreaterOrEqual;
constexpr double kRequired = LayoutStrength::required;

// Turns a layout priority into the solver's strength scale; 1000 and above become required, lower
// ones are preferences that may be broken.
double priority(float value)
{
    return LayoutStrength::fromPriority(value);
}

// Variables made on first use by name, so that table rows can name them.
class Variables {
public:
    // A LayoutVariable is built on every call but stored only for a new name, so repeated uses of
    // "x" reach one variable. Map nodes do not move, which keeps a returned reference valid while
    // the same expression creates further names.
    const LayoutVariable& operator()(const std::string& name)
    {
        return variables_.try_emplace(name, LayoutVariable(name)).first->second;
    }

    // Takes a snapshot by name, so that two states can be compared with a single equality check.
    [[nodiscard]] std::map<std::string, double> values() const
    {
        std::map<std::string, double> result;
        for (const auto& [name, variable] : variables_) result[name] = variable.value();
        return result;
    }

private:
    std::map<std::string, LayoutVariable> variables_;
};

// ASSERT_TRUE returns from this helper only: after a refused constraint the remaining ones are not
// added, the failure is recorded, and the calling test carries on.
void addAll(ConstraintSolver& solver, const std::vector<LayoutConstraint>& constraints)
{
    for (const auto& constraint : constraints) ASSERT_TRUE(solver.addConstraint(constraint));
}

// One row of the solving table. The constraints come from a function because they must be built on
// the variables of the run that uses them.
struct SolveCase {
    const char* name;
    std::function<std::vector<LayoutConstraint>(Variables&)> build;
    std::map<std::string, double> expected;
};

TEST(ConstraintSolverTests, SolvesEdgesSizesMultipliersRelationsAndPriorities)
{
    const std::vector<SolveCase> cases = {
        {"equality", [](Variables& v) { return std::vector{LayoutConstraint(v("x"), Equal, 10.0)}; }, {{"x", 10}}},
        {"sum of two",
         [](Variables& v) {
             // The second constraint fixes x at 5, which leaves 20 - 5 = 15 for y.
             return std::vector{LayoutConstraint(v("x") + v("y"), Equal, 20.0), LayoutConstraint(v("x"), Equal, 5.0)};
         },
         {{"x", 5}, {"y", 15}}},
        {"multiplier and constant",
         [](Variables& v) {
             return std::vector{LayoutConstraint(v("y"), Equal, 2.0 * v("x") + 5.0),
                                LayoutConstraint(v("x"), Equal, 10.0)};
         },
         {{"x", 10}, {"y", 25}}},
        {"centre and width",
         [](Variables& v) {
             // The edges sum to 200 and differ by 50, so right is 250 / 2 = 125 and left is 75.
             // Neither edge is given directly.
             return std::vector{LayoutConstraint((v("left") + v("right")) * 0.5, Equal, 100.0),
                                LayoutConstraint(v("right") - v("left"), Equal, 50.0)};
         },
         {{"left", 75}, {"right", 125}}},
        {"aspect ratio",
         [](Variables& v) {
             return std::vector{LayoutConstraint(v("w"), Equal, v("h") * 2.0), LayoutConstraint(v("w"), Equal, 300.0)};
         },
         {{"w", 300}, {"h", 150}}},
        {"equal widths share the row",
         [](Variables& v) {
             // With a equal to b, 2a + 10 = 300 gives 145 each.
             return std::vector{LayoutConstraint(v("a"), Equal, v("b")),
                                LayoutConstraint(v("a") + 10.0 + v("b"), Equal, 300.0)};
         },
         {{"a", 145}, {"b", 145}}},
        {"required less-or-equal caps a preference",
         [](Variables& v) {
             // The preference cannot be met, so x goes as near to 150 as the required cap allows
             // instead of the preference being dropped.
             return std::vector{LayoutConstraint(v("x"), LessOrEqual, 100.0),
                                LayoutConstraint(v("x"), Equal, 150.0, priority(250))};
         },
         {{"x", 100}}},
        {"required greater-or-equal floors a preference",
         [](Variables& v) {
             return std::vector{LayoutConstraint(v("x"), GreaterOrEqual, 10.0),
                                LayoutConstraint(v("x"), Equal, 0.0, priority(250))};
         },
         {{"x", 10}}},
        {"less-or-equal with a multiplier",
         [](Variables& v) {
             // The cap depends on another variable: W is 400, so w may reach 0.5 × 400 = 200 of
             // the preferred 1000.
             return std::vector{LayoutConstraint(v("w"), LessOrEqual, 0.5 * v("W")),
                                LayoutConstraint(v("W"), Equal, 400.0),
                                LayoutConstraint(v("w"), Equal, 1000.0, priority(500))};
         },
         {{"w", 200}, {"W", 400}}},
        {"a slack inequality leaves the preference alone",
         [](Variables& v) {
             return std::vector{LayoutConstraint(v("x"), LessOrEqual, 100.0),
                                LayoutConstraint(v("x"), Equal, 40.0, priority(250))};
         },
         {{"x", 40}}},
        {"stronger preference wins",
         [](Variables& v) {
             return std::vector{LayoutConstraint(v("x"), Equal, 10.0, priority(250)),
                                LayoutConstraint(v("x"), Equal, 20.0, priority(750))};
         },
         {{"x", 20}}},
        {"one stronger preference beats many weaker ones",
         [](Variables& v) {
             std::vector<LayoutConstraint> constraints;
             // Each pass adds a separate constraint, although all twenty say the same. At x = 100
             // they are all off by 100, but priority 750 has more than 10,000 times the strength
             // of 250, so twenty of them cannot outweigh it.
             for (int i = 0; i < 20; ++i) constraints.emplace_back(v("x"), Equal, 0.0, priority(250));
             constraints.emplace_back(v("x"), Equal, 100.0, priority(750));
             return constraints;
         },
         {{"x", 100}}},
        {"neighbouring priorities decide a tie",
         [](Variables& v) {
             // One step of priority is enough, and x lands fully on the stronger value rather than
             // somewhere between 0 and 10.
             return std::vector{LayoutConstraint(v("x"), Equal, 0.0, priority(750)),
                                LayoutConstraint(v("x"), Equal, 10.0, priority(751))};
         },
         {{"x", 10}}},
        {"required beats 999",
         [](Variables& v) {
             // Priority 1000 is a hard rule, so the result is exactly 5 however strong the other
             // preference is.
             return std::vector{LayoutConstraint(v("x"), Equal, 10.0, priority(999)),
                                LayoutConstraint(v("x"), Equal, 5.0, priority(1000))};
         },
         {{"x", 5}}},
        {"hugging gives way to a stronger pull",
         [](Variables& v) {
             // An intrinsic size of 20 is two inequalities: the upper one (hugging, 250) resists
             // growing and the lower one (compression, 750) resists shrinking. A pull to 30 at 500
             // breaks only the upper one, which is the weaker.
             return std::vector{LayoutConstraint(v("h"), LessOrEqual, 20.0, priority(250)),
                                LayoutConstraint(v("h"), GreaterOrEqual, 20.0, priority(750)),
                                LayoutConstraint(v("h"), Equal, 30.0, priority(500))};
         },
         {{"h", 30}}},
        {"hugging holds against a weaker pull",
         [](Variables& v) {
             // The same pull at 200 is now weaker than hugging, so the height stays at 20.
             return std::vector{LayoutConstraint(v("h"), LessOrEqual, 20.0, priority(250)),
                                LayoutConstraint(v("h"), GreaterOrEqual, 20.0, priority(750)),
                                LayoutConstraint(v("h"), Equal, 30.0, priority(200))};
         },
         {{"h", 20}}},
        {"compression resists a weaker squeeze",
         [](Variables& v) {
             // Going down to 5 would break the lower inequality at 750, which outranks the squeeze
             // at 500.
             return std::vector{LayoutConstraint(v("h"), LessOrEqual, 20.0, priority(250)),
                                LayoutConstraint(v("h"), GreaterOrEqual, 20.0, priority(750)),
                                LayoutConstraint(v("h"), Equal, 5.0, priority(500))};
         },
         {{"h", 20}}},
        {"a required squeeze beats compression",
         [](Variables& v) {
             return std::vector{LayoutConstraint(v("h"), GreaterOrEqual, 20.0, priority(750)),
                                LayoutConstraint(v("h"), LessOrEqual, 12.0)};
         },
         {{"h", 12}}},
        {"the label with the lower hugging priority stretches",
         [](Variables& v) {
             // Two labels side by side fill 300 points; their intrinsic widths are 100 and 80.
             return std::vector{LayoutConstraint(v("a") + v("b"), Equal, 300.0),
                                LayoutConstraint(v("a"), LessOrEqual, 100.0, priority(251)),
                                LayoutConstraint(v("a"), GreaterOrEqual, 100.0, priority(750)),
                                LayoutConstraint(v("b"), LessOrEqual, 80.0, priority(250)),
                                LayoutConstraint(v("b"), GreaterOrEqual, 80.0, priority(750))};
         },
         {{"a", 100}, {"b", 200}}},
    };

    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Fresh variables and a fresh solver for each row keep one system from influencing the
        // next.
        Variables variables;
        ConstraintSolver solver;
        addAll(solver, testCase.build(variables));
        solver.updateVariables();
        for (const auto& [name, value] : testCase.expected) EXPECT_NEAR(variables(name).value(), value, 1e-9) << name;
    }
}

TEST(ConstraintSolverTests, EditVariableFollowsSuggestionsWithinRequiredBounds)
{
    // A 50-point thumb dragged along a 300-point track; a label follows it.
    LayoutVariable thumb("thumb");
    LayoutVariable label("label");
    ConstraintSolver solver;
    // The required bounds keep the thumb between 0 and 300 - 50 = 250. The preference for 100 has
    // the lowest priority, so it decides the position only while nothing is being dragged.
    addAll(solver, {LayoutConstraint(thumb, GreaterOrEqual, 0.0), LayoutConstraint(thumb + 50.0, LessOrEqual, 300.0),
                    LayoutConstraint(label, Equal, thumb + 10.0), LayoutConstraint(thumb, Equal, 100.0, priority(1))});
    // The edit strength lies above the resting preference and below required, so a drag moves the
    // thumb but cannot push it off the track.
    ASSERT_TRUE(solver.addEditVariable(thumb, priority(750)));
    EXPECT_TRUE(solver.hasEditVariable(thumb));

    // Pairs of suggested and resulting positions. 400 stops at 250 and -20 stops at 0, and the
    // following 120 is met exactly, so an earlier clamped suggestion leaves no trace.
    const std::vector<std::pair<double, double>> drags = {{50, 50}, {400, 250}, {-20, 0}, {120, 120}, {250, 250}};
    for (const auto& [suggested, expected] : drags) {
        SCOPED_TRACE(suggested);
        ASSERT_TRUE(solver.suggestValue(thumb, suggested));
        solver.updateVariables();
        EXPECT_DOUBLE_EQ(thumb.value(), expected);
        EXPECT_DOUBLE_EQ(label.value(), expected + 10.0);
    }

    // Without the edit variable only the resting preference pulls on the thumb, which returns to
    // 100 rather than staying at the last suggestion.
    ASSERT_TRUE(solver.removeEditVariable(thumb));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(thumb.value(), 100.0);
    EXPECT_FALSE(solver.hasEditVariable(thumb));
}

TEST(ConstraintSolverTests, TwoEditVariablesCompeteByStrength)
{
    LayoutVariable left("left");
    LayoutVariable width("width");
    ConstraintSolver solver;
    addAll(solver, {LayoutConstraint(left + width, Equal, 200.0), LayoutConstraint(width, GreaterOrEqual, 0.0)});
    ASSERT_TRUE(solver.addEditVariable(left, priority(750)));
    ASSERT_TRUE(solver.addEditVariable(width, priority(500)));
    // Both suggestions cannot hold, as 120 + 50 is not 200. The stronger left gets its 120
    // although it is suggested second, and width takes the remaining 80 instead of 50.
    ASSERT_TRUE(solver.suggestValue(width, 50.0));
    ASSERT_TRUE(solver.suggestValue(left, 120.0));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(left.value(), 120.0);
    EXPECT_DOUBLE_EQ(width.value(), 80.0);

    // A left of 230 would need a width of -30, which the required minimum forbids, so left stops
    // at 200.
    ASSERT_TRUE(solver.suggestValue(left, 230.0));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(left.value(), 200.0);
    EXPECT_DOUBLE_EQ(width.value(), 0.0);
}

TEST(ConstraintSolverTests, RefusesEditRequestsItCannotMeet)
{
    LayoutVariable x("x");
    LayoutVariable stranger("stranger");
    ConstraintSolver solver;
    ASSERT_TRUE(solver.addEditVariable(x, priority(750)));

    EXPECT_FALSE(solver.addEditVariable(x, priority(500))) << "already an edit variable";
    // An edit must be able to give way to required constraints, so required strength is refused,
    // as are strengths that are zero or not a number.
    EXPECT_FALSE(solver.addEditVariable(stranger, kRequired)) << "required strength";
    EXPECT_FALSE(solver.addEditVariable(stranger, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(solver.addEditVariable(stranger, 0.0));
    // None of the three refused attempts above may have registered the variable.
    EXPECT_FALSE(solver.hasEditVariable(stranger));
    EXPECT_FALSE(solver.suggestValue(stranger, 1.0));
    // x can be edited, so this refusal is about the infinite value alone.
    EXPECT_FALSE(solver.suggestValue(x, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(solver.removeEditVariable(stranger));

    // After all the refusals the original edit variable still works and takes a normal value.
    ASSERT_TRUE(solver.suggestValue(x, 42.0));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(x.value(), 42.0);
}

// A popup in the middle of the screen whose height follows from its contents: a label
// (intrinsic height 20) above a button (intrinsic height 44), 12-point insets, 8 points
// between them.
struct PopupLayout {
    LayoutVariable left{"popup.left"}, width{"popup.width"}, top{"popup.top"}, height{"popup.height"};
    LayoutVariable labelLeft{"label.left"}, labelWidth{"label.width"}, labelTop{"label.top"},
        labelHeight{"label.height"};
    LayoutVariable buttonTop{"button.top"}, buttonHeight{"button.height"};
    // This initializer reads buttonTop, labelTop and labelHeight, so it must stay below their
    // declarations. The constraint is kept as a member because removing it later needs this same
    // constraint.
    LayoutConstraint spacing = spacingConstraint(8.0);

    // Makes a new constraint on each call; an equal one made earlier counts as a different
    // constraint to the solver.
    [[nodiscard]] LayoutConstraint spacingConstraint(double points) const
    {
        return LayoutConstraint(buttonTop, Equal, labelTop + labelHeight + points);
    }

    [[nodiscard]] std::vector<LayoutConstraint> constraints() const
    {
        const double screenWidth = 393.0;
        const double screenHeight = 852.0;
        // No constraint states the popup's height outright. The chain from top through label,
        // spacing and button to the bottom edge fixes it, and centring then derives top from it.
        // The pull towards 0 at priority 1 is far weaker than the intrinsic sizes, so it cannot
        // squeeze them.
        return {
            LayoutConstraint(left, Equal, 24.0),
            LayoutConstraint(left + width, Equal, screenWidth - 24.0),
            LayoutConstraint(top + height * 0.5, Equal, screenHeight * 0.5),
            LayoutConstraint(height, Equal, 0.0, priority(1)),
            LayoutConstraint(labelLeft, Equal, left + 16.0),
            LayoutConstraint(labelLeft + labelWidth, Equal, left + width - 16.0),
            LayoutConstraint(labelTop, Equal, top + 12.0),
            LayoutConstraint(labelHeight, LessOrEqual, 20.0, priority(250)),
            LayoutConstraint(labelHeight, GreaterOrEqual, 20.0, priority(750)),
            spacing,
            LayoutConstraint(buttonHeight, LessOrEqual, 44.0, priority(250)),
            LayoutConstraint(buttonHeight, GreaterOrEqual, 44.0, priority(750)),
            LayoutConstraint(top + height, Equal, buttonTop + buttonHeight + 12.0),
        };
    }
};

TEST(ConstraintSolverTests, ContentSizedPopupFollowsAnUpdatedConstant)
{
    PopupLayout popup;
    ConstraintSolver solver;
    addAll(solver, popup.constraints());
    solver.updateVariables();
    // Across: 393 - 24 - 24 = 345 for the popup, and 345 - 16 - 16 = 313 for the label.
    EXPECT_DOUBLE_EQ(popup.width.value(), 345.0);
    EXPECT_DOUBLE_EQ(popup.labelLeft.value(), 40.0);
    EXPECT_DOUBLE_EQ(popup.labelWidth.value(), 313.0);
    EXPECT_DOUBLE_EQ(popup.labelHeight.value(), 20.0);
    EXPECT_DOUBLE_EQ(popup.buttonHeight.value(), 44.0);
    // Down: 12 + 20 + 8 + 44 + 12 = 96, and half of that above the screen's middle at 426 gives a
    // top of 378.
    EXPECT_DOUBLE_EQ(popup.height.value(), 96.0);
    EXPECT_DOUBLE_EQ(popup.top.value(), 378.0);
    EXPECT_DOUBLE_EQ(popup.labelTop.value(), 390.0);
    EXPECT_DOUBLE_EQ(popup.buttonTop.value(), 418.0);

    // A configuration value arrives and the spacing becomes 24 points.
    ASSERT_TRUE(solver.removeConstraint(popup.spacing));
    // The old constraint has to be removed before this assignment, because popup.spacing is the
    // handle that identifies it.
    popup.spacing = popup.spacingConstraint(24.0);
    ASSERT_TRUE(solver.addConstraint(popup.spacing));
    solver.updateVariables();
    // The 16 extra points make the popup taller by 16 and, as it stays centred, move its top up by
    // 8. The button therefore moves down by only 8.
    EXPECT_DOUBLE_EQ(popup.height.value(), 112.0);
    EXPECT_DOUBLE_EQ(popup.top.value(), 370.0);
    EXPECT_DOUBLE_EQ(popup.labelTop.value(), 382.0);
    EXPECT_DOUBLE_EQ(popup.buttonTop.value(), 426.0);
    EXPECT_DOUBLE_EQ(popup.labelHeight.value(), 20.0);
}

TEST(ConstraintSolverTests, RemovingAConstraintRestoresThePreviousSolution)
{
    PopupLayout popup;
    ConstraintSolver solver;
    addAll(solver, popup.constraints());
    solver.updateVariables();
    // The height sits at index 1, which the check inside the loop relies on.
    const auto before = std::vector{popup.top.value(),       popup.height.value(),       popup.labelHeight.value(),
                                    popup.buttonTop.value(), popup.buttonHeight.value(), popup.width.value()};

    // Each of these can be satisfied by breaking a preference, so each is accepted. The stretch to
    // 60 at priority 300, for example, beats the button's hugging at 250 and raises the popup to
    // 112, while the maximum of 50 leaves 50 - 32 = 18 points for label and button together.
    const std::vector<std::pair<const char*, LayoutConstraint>> disturbances = {
        {"required height", LayoutConstraint(popup.height, Equal, 200.0)},
        {"strong squeeze", LayoutConstraint(popup.labelHeight, Equal, 4.0, priority(999))},
        {"weak stretch", LayoutConstraint(popup.buttonHeight, GreaterOrEqual, 60.0, priority(300))},
        {"required maximum", LayoutConstraint(popup.height, LessOrEqual, 50.0)},
    };
    for (const auto& [name, disturbance] : disturbances) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(solver.addConstraint(disturbance));
        solver.updateVariables();
        // Makes sure the disturbance had an effect, as otherwise getting the old values back would
        // prove nothing.
        EXPECT_NE(popup.height.value(), before[1]);
        ASSERT_TRUE(solver.removeConstraint(disturbance));
        // A second removal reports false, because the constraint is no longer there.
        EXPECT_FALSE(solver.removeConstraint(disturbance));
        solver.updateVariables();
        const auto after = std::vector{popup.top.value(),       popup.height.value(),       popup.labelHeight.value(),
                                       popup.buttonTop.value(), popup.buttonHeight.value(), popup.width.value()};
        // The comparison is exact, so even a rounding difference left by adding and removing would
        // fail.
        EXPECT_EQ(after, before);
    }
}

// One row of the rejection table: base must be accepted, and rejected must then be refused. The
// rejected constraint may use only names that base has already created, because a new name would
// add an entry to Variables::values() and break the comparison with the earlier snapshot.
struct RejectCase {
    const char* name;
    std::function<std::vector<LayoutConstraint>(Variables&)> base;
    std::function<LayoutConstraint(Variables&)> rejected;
};

TEST(ConstraintSolverTests, RejectsUnsatisfiableRequiredConstraintsWithoutChangingAnything)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Besides real conflicts, the table holds constraints that are false by their constants alone,
    // such as 6 ≤ 5 or x - x = 5, and ones with NaN as a coefficient or as the strength.
    const std::vector<RejectCase> cases = {
        {"contradicting equality", [](Variables& v) { return std::vector{LayoutConstraint(v("x"), Equal, 10.0)}; },
         [](Variables& v) { return LayoutConstraint(v("x"), Equal, 20.0); }},
        {"inequalities with no room",
         [](Variables& v) {
             // x must be at least 10, so a limit of 5 leaves no value; the preference for 30 has
             // no part in the conflict.
             return std::vector{LayoutConstraint(v("x"), GreaterOrEqual, 10.0),
                                LayoutConstraint(v("x"), Equal, 30.0, priority(250))};
         },
         [](Variables& v) { return LayoutConstraint(v("x"), LessOrEqual, 5.0); }},
        {"edges that cannot meet",
         [](Variables& v) {
             // The first three fix right at 0 + 100 = 100, so the contradiction with 50 appears
             // only through the other variables.
             return std::vector{LayoutConstraint(v("left"), Equal, 0.0), LayoutConstraint(v("width"), Equal, 100.0),
                                LayoutConstraint(v("right"), Equal, v("left") + v("width")),
                                LayoutConstraint(v("width"), LessOrEqual, 300.0, priority(500))};
         },
         [](Variables& v) { return LayoutConstraint(v("right"), Equal, 50.0); }},
        {"a chain of inequalities",
         [](Variables& v) {
             // The steps add up: b is at least 10 and c at least 20, which rules out a c of 15 or
             // less.
             return std::vector{LayoutConstraint(v("a"), GreaterOrEqual, 0.0),
                                LayoutConstraint(v("b"), GreaterOrEqual, v("a") + 10.0),
                                LayoutConstraint(v("c"), GreaterOrEqual, v("b") + 10.0)};
         },
         [](Variables& v) { return LayoutConstraint(v("c"), LessOrEqual, 15.0); }},
        {"false without variables", [](Variables&) { return std::vector<LayoutConstraint>{}; },
         [](Variables&) { return LayoutConstraint(6.0, LessOrEqual, 5.0); }},
        {"unequal constants", [](Variables&) { return std::vector<LayoutConstraint>{}; },
         [](Variables&) { return LayoutConstraint(1.0, Equal, 2.0); }},
        {"terms that cancel", [](Variables& v) { return std::vector{LayoutConstraint(v("x"), Equal, 3.0)}; },
         [](Variables& v) { return LayoutConstraint(v("x") - v("x"), Equal, 5.0); }},
        {"not a number", [](Variables& v) { return std::vector{LayoutConstraint(v("x"), Equal, 3.0)}; },
         [nan](Variables& v) { return LayoutConstraint(v("x") * nan, Equal, 5.0); }},
        {"not a number as strength", [](Variables& v) { return std::vector{LayoutConstraint(v("x"), Equal, 3.0)}; },
         [nan](Variables& v) { return LayoutConstraint(v("x"), Equal, 5.0, nan); }},
    };

    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Variables variables;
        ConstraintSolver solver;
        // The constraints are kept in a variable because the removal further down needs these very
        // objects; calling base again would make new ones.
        const auto base = testCase.base(variables);
        addAll(solver, base);
        solver.updateVariables();
        const auto before = variables.values();
        const auto rowsBefore = ConstraintSolverTestApi::rowCount(solver);
        const auto variablesBefore = ConstraintSolverTestApi::variableCount(solver);

        const LayoutConstraint rejected = testCase.rejected(variables);
        EXPECT_FALSE(solver.addConstraint(rejected));
        EXPECT_FALSE(solver.hasConstraint(rejected));
        // A refusal may come after work on the tableau has begun, so equal counts show that no row
        // or variable of the attempt stayed behind.
        EXPECT_EQ(ConstraintSolverTestApi::rowCount(solver), rowsBefore);
        EXPECT_EQ(ConstraintSolverTestApi::variableCount(solver), variablesBefore);
        // Solving again would bring any hidden change in the tableau out into the variable values.
        solver.updateVariables();
        EXPECT_EQ(variables.values(), before);

        // The solver still works: taking the base away and adding everything again holds.
        for (const auto& constraint : base) ASSERT_TRUE(solver.removeConstraint(constraint));
        EXPECT_EQ(ConstraintSolverTestApi::rowCount(solver), 0u);
        addAll(solver, base);
        solver.updateVariables();
        EXPECT_EQ(variables.values(), before);
    }
}

TEST(ConstraintSolverTests, AddsEachConstraintOnce)
{
    LayoutVariable x("x");
    ConstraintSolver solver;
    const LayoutConstraint pin(x, Equal, 10.0);
    // Same content as pin but constructed separately, which makes it a constraint of its own.
    const LayoutConstraint twin(x, Equal, 10.0);
    ASSERT_TRUE(solver.addConstraint(pin));
    EXPECT_FALSE(solver.addConstraint(pin));
    // Two required equalities on one variable can coexist here because they agree.
    EXPECT_TRUE(solver.addConstraint(twin)) << "an equal constraint is another constraint";
    EXPECT_TRUE(solver.hasConstraint(pin));
    ASSERT_TRUE(solver.removeConstraint(pin));
    EXPECT_FALSE(solver.hasConstraint(pin));
    EXPECT_TRUE(solver.hasConstraint(twin));
    // This is the first update, after pin has been removed, so the value 10 comes from twin alone.
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(x.value(), 10.0);
}

// A vertical stack of rows in a container whose height follows from them: 16-point insets,
// 8 points between rows, intrinsic heights held by hugging and compression priorities.
struct Stack {
    // Builds the whole system row by row. The count must be at least 1, as the bottom edge is tied
    // to the last row through back().
    explicit Stack(int count)
    {
        constraints.emplace_back(containerTop, Equal, 0.0);
        for (int i = 0; i < count; ++i) {
            tops.emplace_back("top" + std::to_string(i));
            heights.emplace_back("height" + std::to_string(i));
            const double intrinsic = intrinsicHeight(i);
            constraints.emplace_back(heights[i], LessOrEqual, intrinsic, priority(250));
            constraints.emplace_back(heights[i], GreaterOrEqual, intrinsic, priority(750));
            // The first row hangs from the container's inset and each later row from the one above
            // it.
            spacings.push_back(i == 0 ? LayoutConstraint(tops[0], Equal, containerTop + 16.0)
                                      : spacingConstraint(i, 8.0));
            // The same constraint goes into both lists: constraints is what gets added, and the
            // entry in spacings later serves to remove it by row number.
            constraints.push_back(spacings.back());
        }
        // Closes the chain at the bottom, so the container's height follows from the rows.
        constraints.emplace_back(containerTop + containerHeight, Equal, tops.back() + heights.back() + 16.0);
        constraints.emplace_back(containerHeight, Equal, 0.0, priority(1));
    }

    // Heights repeat every five rows as 20, 24, 28, 32, 36.
    [[nodiscard]] static double intrinsicHeight(int i) { return 20.0 + (i % 5) * 4.0; }

    // Row i's top `points` below row i - 1.
    [[nodiscard]] LayoutConstraint spacingConstraint(int i, double points) const
    {
        // Needs i to be at least 1, since it reads the row above.
        return LayoutConstraint(tops[i], Equal, tops[i - 1] + heights[i - 1] + points);
    }

    LayoutVariable containerTop{"container.top"};
    LayoutVariable containerHeight{"container.height"};
    std::vector<LayoutVariable> tops;
    std::vector<LayoutVariable> heights;
    std::vector<LayoutConstraint> spacings;
    std::vector<LayoutConstraint> constraints;
};

// Works out the expected positions by plain addition, independently of the solver. From changedRow
// on, every top is shifted by extra; row 0 with an extra of 0 stands for an unchanged stack.
void expectStack(const Stack& stack, int changedRow, double extra)
{
    double top = 16.0;
    for (int i = 0; i < static_cast<int>(stack.tops.size()); ++i) {
        if (i > 0) top += Stack::intrinsicHeight(i - 1) + 8.0 + (i == changedRow ? extra : 0.0);
        // Stops at the first wrong row, since an error there would usually shift all the rows
        // below it too.
        ASSERT_DOUBLE_EQ(stack.tops[i].value(), top) << "row " << i;
        ASSERT_DOUBLE_EQ(stack.heights[i].value(), Stack::intrinsicHeight(i)) << "row " << i;
    }
    // After the loop, top belongs to the last row, and row 199 supplies its height, so the helper
    // is meant for stacks of 200 rows.
    EXPECT_DOUBLE_EQ(stack.containerHeight.value(), top + Stack::intrinsicHeight(199) + 16.0);
}

TEST(ConstraintSolverTests, TwoHundredRowStackSolvesExactlyAndUpdatesIncrementally)
{
    Stack stack(200);
    ConstraintSolver solver;
    addAll(solver, stack.constraints);
    solver.updateVariables();
    expectStack(stack, 0, 0.0);
    // The same height in closed form: 199 gaps of 8 and 40 rounds of 140 points between two insets
    // of 16, that is 16 + 1592 + 5600 + 16 = 7224.
    EXPECT_DOUBLE_EQ(stack.containerHeight.value(), 16.0 + 200 * 8.0 - 8.0 + 40 * (20 + 24 + 28 + 32 + 36) + 16.0);

    // Changing one constant again and again neither drifts nor grows the tableau.
    const auto rows = ConstraintSolverTestApi::rowCount(solver);
    // Each round swaps the spacing above row 100 and expects an unchanged row count. The values
    // are read only after the last round, so any error collected on the way would show there.
    for (double extra : {22.0, 5.0, 0.5, 22.0}) {
        ASSERT_TRUE(solver.removeConstraint(stack.spacings[100]));
        // The new constraint replaces the handle so that the next round removes the current one;
        // stack.constraints still holds the first.
        stack.spacings[100] = stack.spacingConstraint(100, 8.0 + extra);
        ASSERT_TRUE(solver.addConstraint(stack.spacings[100]));
        EXPECT_EQ(ConstraintSolverTestApi::rowCount(solver), rows);
    }
    solver.updateVariables();
    expectStack(stack, 100, 22.0);

    // Taking everything away leaves nothing behind.
    ASSERT_TRUE(solver.removeConstraint(stack.spacings[100]));
    // The results are not checked, because the list still contains the first spacing of row 100,
    // which was removed long ago and gives false.
    for (const auto& constraint : stack.constraints) solver.removeConstraint(constraint);
    EXPECT_EQ(ConstraintSolverTestApi::rowCount(solver), 0u);
    EXPECT_EQ(ConstraintSolverTestApi::variableCount(solver), 0u);
}

TEST(ConstraintSolverTests, SameCallsGiveTheSameValues)
{
    // Both widths want to be 0 equally; the tie must fall the same way every time.
    const auto solve = [] {
        // New variables and a new solver on every run, so the outcome must not depend on which
        // objects take part.
        LayoutVariable a("a");
        LayoutVariable b("b");
        ConstraintSolver solver;
        addAll(solver, {LayoutConstraint(a + b, Equal, 100.0), LayoutConstraint(a, Equal, 0.0, priority(500)),
                        LayoutConstraint(b, Equal, 0.0, priority(500)), LayoutConstraint(a, GreaterOrEqual, 0.0),
                        LayoutConstraint(b, GreaterOrEqual, 0.0)});
        solver.updateVariables();
        return std::pair{a.value(), b.value()};
    };
    const auto first = solve();
    // For any a from 0 to 100 the two errors add up to 100, so every split is equally good. The
    // test fixes only the sum and then demands that all runs choose the same split.
    EXPECT_DOUBLE_EQ(first.first + first.second, 100.0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(solve(), first);
}

TEST(ConstraintSolverTests, ResetForgetsEverything)
{
    LayoutVariable x("x");
    ConstraintSolver solver;
    const LayoutConstraint pin(x, Equal, 10.0);
    ASSERT_TRUE(solver.addConstraint(pin));
    ASSERT_TRUE(solver.addEditVariable(x, priority(500)));
    solver.updateVariables();

    solver.reset();
    EXPECT_FALSE(solver.hasConstraint(pin));
    EXPECT_FALSE(solver.hasEditVariable(x));
    EXPECT_EQ(ConstraintSolverTestApi::rowCount(solver), 0u);
    // Nothing has been solved since the reset, so x still holds the 10 from before.
    EXPECT_DOUBLE_EQ(x.value(), 10.0) << "variables keep their last values";

    // This would contradict the earlier required 10, so its acceptance confirms that the old
    // constraint is gone.
    ASSERT_TRUE(solver.addConstraint(LayoutConstraint(x, Equal, 20.0)));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(x.value(), 20.0);
}

TEST(ConstraintSolverTests, PrioritiesMapOntoOrderedStrengths)
{
    EXPECT_EQ(LayoutStrength::fromPriority(1000), kRequired);
    EXPECT_EQ(LayoutStrength::fromPriority(1200), kRequired);
    EXPECT_LT(LayoutStrength::fromPriority(999), kRequired);
    // Priorities without a usable strength, here 0 and NaN, are treated as the lowest one, 1.
    EXPECT_EQ(LayoutStrength::fromPriority(0), LayoutStrength::fromPriority(1));
    EXPECT_EQ(LayoutStrength::fromPriority(std::nanf("")), LayoutStrength::fromPriority(1));
    // Every step from 1 to 999 has to raise the strength; the last pair compared is 998 and 999.
    // Floats hold these whole numbers exactly, so the loop does not drift.
    for (float p = 1; p < 999; p += 1) ASSERT_LT(LayoutStrength::fromPriority(p), LayoutStrength::fromPriority(p + 1));
    // The wide gap is what lets one constraint at 750 win over many at 250.
    EXPECT_GT(LayoutStrength::fromPriority(750) / LayoutStrength::fromPriority(250), 1.0e4);
}

}  // namespace
