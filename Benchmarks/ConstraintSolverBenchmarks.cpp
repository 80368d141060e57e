/*
 * Measures the constraint solver on a synthetic stack of views in three ways: building and solving
 * from nothing, swapping one constraint in a solved system, and moving an edit variable.
 * StackLayout prepares the variables and constraints outside the timed loops, and each benchmark
 * feeds them to a solver of its own. Every timed pass ends with updateVariables and a read of a
 * container variable, so the solution is worked out and used.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Platform/UI/Layout/ConstraintSolver.h"

namespace {

using platform::ConstraintSolver;
using platform::LayoutConstraint;
using platform::LayoutRelation;
using platform::LayoutStrength;
using platform::LayoutVariable;

// A screen-wide vertical stack of views, each with edges, a width from the container's
// margins and an intrinsic height held by hugging and compression priorities, in a
// container whose height follows from its contents.
struct StackLayout {
    // Needs a count of at least one, because the closing constraint reads the last view. It makes
    // five constraints per view and five for the container: 505 for 100 views.
    explicit StackLayout(int count)
    {
        const double hugging = LayoutStrength::fromPriority(250);
        const double compression = LayoutStrength::fromPriority(750);
        add(LayoutConstraint(containerLeft, LayoutRelation::Equal, 0.0));
        add(LayoutConstraint(containerWidth, LayoutRelation::Equal, 393.0));
        add(LayoutConstraint(containerTop, LayoutRelation::Equal, 0.0));
        // A very weak pull towards zero, meant to give way to the closing constraint that ties the
        // height to the last view.
        add(LayoutConstraint(containerHeight, LayoutRelation::Equal, 0.0, LayoutStrength::fromPriority(1)));
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(i);
            LayoutVariable left("left" + name), width("width" + name), top("top" + name), height("height" + name);
            // Heights cycle through 20, 24, 28, 32 and 36, so 100 views take 2800; with 99 gaps of
            // 8 and two margins of 16 the container comes to 3624.
            const double intrinsic = 20.0 + (i % 5) * 4.0;
            add(LayoutConstraint(left, LayoutRelation::Equal, containerLeft + 16.0));
            add(LayoutConstraint(left + width, LayoutRelation::Equal, containerLeft + containerWidth - 16.0));
            // The two inequalities meet at the intrinsic height; hugging has the lower priority,
            // so it gives way first if the view must stretch.
            add(LayoutConstraint(height, LayoutRelation::LessOrEqual, intrinsic, hugging));
            add(LayoutConstraint(height, LayoutRelation::GreaterOrEqual, intrinsic, compression));
            // Must come before this view's own top and height are pushed, since back() has to mean
            // the view above.
            spacings.push_back(i == 0
                                   ? LayoutConstraint(top, LayoutRelation::Equal, containerTop + 16.0)
                                   : LayoutConstraint(top, LayoutRelation::Equal, tops.back() + heights.back() + 8.0));
            add(spacings.back());
            tops.push_back(top);
            heights.push_back(height);
        }
        add(LayoutConstraint(containerTop + containerHeight, LayoutRelation::Equal,
                             tops.back() + heights.back() + 16.0));
    }

    void add(const LayoutConstraint& constraint) { constraints.push_back(constraint); }

    LayoutVariable containerLeft{"container.left"}, containerWidth{"container.width"};
    LayoutVariable containerTop{"container.top"}, containerHeight{"container.height"};
    std::vector<LayoutVariable> tops;
    std::vector<LayoutVariable> heights;
    // The spacing constraints again, indexed by view, so that a single one can be found and
    // replaced.
    std::vector<LayoutConstraint> spacings;
    std::vector<LayoutConstraint> constraints;
};

void BM_BuildAndSolveStack(benchmark::State& state)
{
    const StackLayout layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new solver each time, so the figure includes filling it as well as solving.
        ConstraintSolver solver;
        for (const auto& constraint : layout.constraints) solver.addConstraint(constraint);
        solver.updateVariables();
        benchmark::DoNotOptimize(layout.containerHeight.value());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layout.constraints.size()));
}
BENCHMARK(BM_BuildAndSolveStack)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Re-solving after one constant changes: the spacing above the middle view is replaced,
// as when a configuration value arrives.
void BM_ResolveAfterChangingOneConstant(benchmark::State& state)
{
    StackLayout layout(static_cast<int>(state.range(0)));
    ConstraintSolver solver;
    for (const auto& constraint : layout.constraints) solver.addConstraint(constraint);
    solver.updateVariables();
    // View 50 of 100. The loop also reads the view above it, so the stack needs at least two
    // views.
    const auto middle = layout.spacings.size() / 2;
    double spacing = 8.0;
    for (auto _ : state) {
        // Starts at 8, so the first pass sets 24 and each later one flips it; the container of 100
        // views moves between 3624 and 3640.
        spacing = spacing == 8.0 ? 24.0 : 8.0;
        solver.removeConstraint(layout.spacings[middle]);
        // Stored back in the same slot, because the next pass must remove the constraint that the
        // solver now holds.
        layout.spacings[middle] = LayoutConstraint(layout.tops[middle], LayoutRelation::Equal,
                                                   layout.tops[middle - 1] + layout.heights[middle - 1] + spacing);
        solver.addConstraint(layout.spacings[middle]);
        solver.updateVariables();
        benchmark::DoNotOptimize(layout.containerHeight.value());
    }
}
BENCHMARK(BM_ResolveAfterChangingOneConstant)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// Dragging: an edit variable on the container's width takes a new suggestion per frame.
void BM_SuggestValue(benchmark::State& state)
{
    StackLayout layout(static_cast<int>(state.range(0)));
    ConstraintSolver solver;
    for (const auto& constraint : layout.constraints) {
        // Leaves out the constraint that fixes the width at 393, which would compete with the
        // suggested values.
        if (constraint.lhs().terms().size() == 1 &&
            constraint.lhs().terms().front().variable == layout.containerWidth) {
            continue;
        }
        solver.addConstraint(constraint);
    }
    // The width has to be registered as an edit variable before values can be suggested for it.
    solver.addEditVariable(layout.containerWidth, LayoutStrength::fromPriority(999));
    double width = 300.0;
    for (auto _ : state) {
        // Climbs by one from 301 to 500, then drops back to 300, so every pass suggests a new
        // value; each view's width follows at 32 less.
        width = width >= 500.0 ? 300.0 : width + 1.0;
        solver.suggestValue(layout.containerWidth, width);
        solver.updateVariables();
        benchmark::DoNotOptimize(layout.containerWidth.value());
    }
}
BENCHMARK(BM_SuggestValue)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
