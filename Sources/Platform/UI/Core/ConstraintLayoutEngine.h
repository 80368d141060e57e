#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Layout/ConstraintSolver.h"

namespace platform {

class LayoutItem;
class ViewLayoutItem;

// Lays out a window's tree by its active constraints, with one incremental solver per
// window kept between passes: each pass changes in the solver only what changed in the
// tree (constraints activated, deactivated or given a new constant or priority, frames set
// from outside, intrinsic sizes invalidated), so a pass after one constant changed costs
// little more than walking the tree.
//
// Which views take their frames from the solver:
// - A view that is the first anchor's view of an active constraint is laid out by
//   constraints; its frame comes from the solver. Where its constraints leave its frame
//   free, a frame it was given from outside holds (at a strength below priority 1), and so
//   does its last frame once one of its constraints went away. A view that was never
//   given a frame has nothing holding it there: an ambiguous layout puts it at the
//   window's origin with no size.
// - A view that constraints only refer to (second anchors), and every ancestor of a view
//   that takes part, keeps the frame it was given: its frame acts as required constraints.
//   The window keeps its bounds.
// - Every other view is left alone.
// Views laid out by constraints that have an intrinsic content size keep it by their
// hugging and compression resistance priorities; a height for the solved width is asked of
// `intrinsicContentSizeForWidth`, and the solver runs again when it differs (as it does for
// layout margins that change with the solved frames), at most three solves per pass.
//
// Frames are written with the view setters, so a layout pass run inside an animation block
// animates them and one run outside does not. A constraint the solver refuses (a required
// one that contradicts the others) is reported once on the console and left out until it
// changes.
class ConstraintLayoutEngine : public Window::LayoutEngine {
public:
    ConstraintLayoutEngine();
    ~ConstraintLayoutEngine() override;

    void layout(Window& window) override;

    // How many times the last pass ran the solver: 0 when nothing takes part or nothing
    // changed, else 1 to 3.
    [[nodiscard]] int lastSolveCount() const { return lastSolveCount_; }

private:
    struct Record;
    struct Installed;

    Record& visit(ViewLayoutItem& item);
    void collect(View& view, Window& window);
    void includeAncestors(Window& window);
    void updateFrameConstraints(Record& record, Window& window);
    void updateIntrinsicConstraints(Record& record, std::optional<double> heightOverride);
    bool updateMarginConstraints(Record& record, Window& window, const Rect& layoutRect);
    void syncUserConstraints(Window& window);
    void markStaysForRefresh(const Constraint& constraint);
    bool refine(Window& window);
    void apply();
    void dropUnvisited();
    void replace(std::vector<LayoutConstraint>& slot, std::vector<LayoutConstraint> next);

    ConstraintSolver solver_;
    std::unordered_map<const LayoutItem*, std::unique_ptr<Record>> records_;
    std::unordered_map<Constraint, Installed> installed_;
    std::vector<Record*> visited_;
    std::vector<Constraint> active_;
    std::uint64_t pass_ = 0;
    int lastSolveCount_ = 0;
    bool solverChanged_ = false;
};

}  // namespace platform
