/*
 * Keeps one incremental solver in step with a window's views and constraints, then writes the
 * solved frames back to the views. A pass collects the active constraints and the views they name,
 * adds those views' ancestors, drops what was not reached, syncs the differences, solves, refines
 * heights and margins, and applies the result. Records and installed entries outlive the pass and
 * remember what the solver was last given; every step compares against them and sets
 * solverChanged_ only when it has to touch the solver. The pass number tells current entries from
 * leftovers, so it has to rise before anything is collected.
 */
#include "Platform/UI/Core/ConstraintLayoutEngine.h"

#include <algorithm>
#include <array>
#include <optional>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/ViewLayoutItem.h"
#include "Platform/UI/Layout/LayoutStrength.h"

namespace platform {

namespace {

// Below every priority a caller can give, so that a frame given to a view laid out by
// constraints only holds where nothing else decides.
const double kStayStrength = LayoutStrength::fromPriority(1) / 2;

// The first solve and up to two refinements. The cap ends a layout in which a width and the height
// asked for it keep changing each other.
constexpr int kMaxSolves = 3;

// Pinned views give their frame to the solver as required constraints; LaidOut views receive
// theirs from it.
enum class Mode { Pinned, LaidOut };

// The frame in the superview's layout coordinates: bounds origins and transforms ignored.
Rect layoutFrame(const View& view)
{
    // The inverse of what apply writes: a center of (60, 40) with a size of 100 by 20 gives the
    // origin (10, 30).
    const Size size = view.bounds().size;
    return {view.center().x - size.width / 2, view.center().y - size.height / 2, size.width, size.height};
}

Rect layoutRectInWindow(const View& view, const Window& window)
{
    Rect rect = layoutFrame(view);
    // Stops before the window, whose own origin must not count: the solver holds the window at (0,
    // 0).
    for (const View* ancestor = view.superview(); ancestor && ancestor != &window; ancestor = ancestor->superview()) {
        const Rect frame = layoutFrame(*ancestor);
        rect = rect.offsetBy(frame.x(), frame.y());
    }
    return rect;
}

// The part of the device's layout margins that `rect` (in the window's layout coordinates)
// covers.
EdgeInsets marginsCovered(const Rect& rect, const Window& window)
{
    const EdgeInsets device = Screen::main().layoutMargins();
    const Size size = window.bounds().size;
    // The inner max keeps the upper limit from falling below zero, since std::clamp needs ordered
    // limits. With a top margin of 50, a rect at y 20 and 100 high is covered by 30; at y 60 the
    // result of -10 becomes 0.
    const auto cover = [](double inset, double extent) { return std::clamp(inset, 0.0, std::max(0.0, extent)); };
    return {cover(device.top - rect.y(), rect.height()), cover(device.left - rect.x(), rect.width()),
            cover(rect.y() + rect.height() - (size.height - device.bottom), rect.height()),
            cover(rect.x() + rect.width() - (size.width - device.right), rect.width())};
}

}  // namespace

// What the solver currently holds on behalf of one view, with the values those constraints were
// built from. The lists must change through replace, so that they name exactly the constraints the
// solver accepted.
struct ConstraintLayoutEngine::Record {
    // The map's key is a bare address; this tells whether the item living there is still the one
    // the record was made for.
    std::weak_ptr<LayoutItem> item;
    ViewLayoutItem* current = nullptr;  // valid while `pass` is the engine's current pass
    std::uint64_t pass = 0;
    // Set by collect when an active constraint has this view as its first anchor; it decides the
    // mode.
    bool firstAnchor = false;
    // The superview's record in this pass; stays null for the window.
    Record* parent = nullptr;

    std::optional<Mode> mode;
    const ViewLayoutItem* frameParent = nullptr;
    Rect frameValues;
    // The frame apply wrote last. A view frame that differs from it was set from outside.
    std::optional<Rect> applied;
    bool refreshStays = false;  // a constraint of the view went: hold what it decided
    std::vector<LayoutConstraint> frame;

    Size intrinsicUsed{View::kNoIntrinsicMetric, View::kNoIntrinsicMetric};
    std::array<float, 4> prioritiesUsed{};
    std::vector<LayoutConstraint> intrinsic;

    std::optional<EdgeInsets> marginsUsed;
    std::vector<LayoutConstraint> margins;
};

// The solver's side of one user constraint.
struct ConstraintLayoutEngine::Installed {
    // Stays empty for a constraint that was refused, while `revision` is still set: that pair
    // keeps it from being tried again until it changes.
    std::optional<LayoutConstraint> solverConstraint;
    std::optional<std::uint64_t> revision;  // nothing: not in the solver yet
    std::uint64_t pass = 0;
};

ConstraintLayoutEngine::ConstraintLayoutEngine() = default;
ConstraintLayoutEngine::~ConstraintLayoutEngine() = default;

void ConstraintLayoutEngine::layout(Window& window)
{
    ++pass_;
    visited_.clear();
    active_.clear();
    collect(window, window);
    lastSolveCount_ = 0;
    if (!visited_.empty()) {
        // The window joins only when some constraint takes part, and then gives the chain of
        // ancestors its fixed end.
        visit(ViewLayoutItem::of(window));
        includeAncestors(window);
    }
    solverChanged_ = false;
    // Comes before the user constraints are synced, so that required frames of views that no
    // longer take part cannot cause a new constraint to be refused.
    dropUnvisited();
    syncUserConstraints(window);
    // Nothing changed in the solver: the frames it gave last time still stand.
    if (visited_.empty() || !solverChanged_) return;
    solver_.updateVariables();
    lastSolveCount_ = 1;
    // Refining reads solved values, so it needs the solve before it; once nothing differs the loop
    // ends and the count stays at the solves really run.
    while (lastSolveCount_ < kMaxSolves && refine(window)) {
        solver_.updateVariables();
        ++lastSolveCount_;
    }
    apply();
}

ConstraintLayoutEngine::Record& ConstraintLayoutEngine::visit(ViewLayoutItem& item)
{
    auto& slot = records_[&item];
    // A new item can be allocated at the address of a destroyed one. The weak pointer no longer
    // yields this item then, so the old constraints leave the solver and the record starts afresh.
    if (!slot || slot->item.lock().get() != &item) {
        if (slot) {
            for (auto* list : {&slot->frame, &slot->intrinsic, &slot->margins}) replace(*list, {});
        }
        slot = std::make_unique<Record>();
        slot->item = item.weak_from_this();
    }
    Record& record = *slot;
    // Only the first visit of a pass resets the per-pass fields; a later one must keep a
    // firstAnchor that is already set.
    if (record.pass != pass_) {
        record.pass = pass_;
        record.current = &item;
        record.firstAnchor = false;
        record.parent = nullptr;
        visited_.push_back(&record);
    }
    return record;
}

void ConstraintLayoutEngine::collect(View& view, Window& window)
{
    if (ViewLayoutItem* item = ViewLayoutItem::existing(view); item && !item->constraints().empty()) {
        for (const Constraint& constraint : item->constraints()) {
            Installed& entry = installed_[constraint];
            // Met before in this walk: it must not enter active_ twice.
            if (entry.pass == pass_) continue;
            const auto first = constraint.firstAnchor().item().lock();
            const LayoutAnchor* secondAnchor = constraint.secondAnchor();
            const auto second = secondAnchor ? secondAnchor->item().lock() : nullptr;
            // Both views must be in this window. A constraint skipped here keeps an older pass
            // number, which makes syncUserConstraints take it out of the solver.
            if (!first || ViewLayoutItem::of(*first).view().window() != &window) continue;
            if (secondAnchor && (!second || ViewLayoutItem::of(*second).view().window() != &window)) continue;
            entry.pass = pass_;
            active_.push_back(constraint);
            visit(ViewLayoutItem::of(*first)).firstAnchor = true;
            if (second) visit(ViewLayoutItem::of(*second));
        }
    }
    for (const auto& child : view.subviews()) collect(*child, window);
}

void ConstraintLayoutEngine::includeAncestors(Window& window)
{
    // Goes by index because visit appends to visited_ while it is walked. The appended superviews
    // are reached by the same loop, which thereby climbs up to the window.
    for (std::size_t i = 0; i < visited_.size(); ++i) {
        View& view = visited_[i]->current->view();
        if (&view == &window || !view.superview()) continue;
        Record& parent = visit(ViewLayoutItem::of(*view.superview()));
        // Indexed anew after visit, which may have moved the vector's storage; the records
        // themselves stay where they are.
        visited_[i]->parent = &parent;
    }
}

// Swaps one group of a view's constraints in the solver. The old ones go first, because a required
// x of 10 still in place would contradict a new required x of 20.
void ConstraintLayoutEngine::replace(std::vector<LayoutConstraint>& slot, std::vector<LayoutConstraint> next)
{
    // Leaves solverChanged_ alone, so a view without such constraints does not force a solve.
    if (slot.empty() && next.empty()) return;
    solverChanged_ = true;
    for (const LayoutConstraint& constraint : slot) solver_.removeConstraint(constraint);
    slot.clear();
    for (LayoutConstraint& constraint : next) {
        if (solver_.addConstraint(constraint)) {
            // Only accepted constraints are remembered, as these are the ones to remove later.
            slot.push_back(std::move(constraint));
        } else {
            Console::print("Layout: a frame, size or margin contradicts the required constraints; left out");
        }
    }
}

void ConstraintLayoutEngine::updateFrameConstraints(Record& record, Window& window)
{
    ViewLayoutItem& item = *record.current;
    View& view = item.view();
    const bool isWindow = &view == &window;
    // The window stays pinned even when a constraint names it first.
    const Mode mode = !isWindow && record.firstAnchor ? Mode::LaidOut : Mode::Pinned;
    const Rect frame = isWindow ? Rect{{0, 0}, window.bounds().size} : layoutFrame(view);
    const ViewLayoutItem* parent = record.parent ? record.parent->current : nullptr;

    // The frame constraints are written against the superview's variables, so a new superview
    // calls for new ones even when the numbers are equal.
    const bool modeChanged = record.mode != mode || record.frameParent != parent;
    bool wanted = false;
    if (mode == Mode::Pinned) {
        wanted = modeChanged || record.frameValues != frame;
    } else {
        // Stays cost the solver much, so a view only gets them once it has a frame of its
        // own to keep: one set from outside, or the last one when a constraint went away.
        const bool given = record.applied ? *record.applied != frame : frame != Rect{};
        // Without an applied frame, any frame other than the zero one counts as given.
        const bool hasStays = record.mode == Mode::LaidOut && !record.frame.empty();
        // A removed constraint asks for the current frame to be held, unless stays with these same
        // values are already there.
        wanted =
            given || (modeChanged && hasStays) || (record.refreshStays && !(hasStays && record.frameValues == frame));
        // A view that was pinned and has no frame to keep must lose its required frame here, or
        // its own constraints could not move it.
        if (modeChanged && !wanted) replace(record.frame, {});
    }
    record.refreshStays = false;
    record.mode = mode;
    record.frameParent = parent;
    // Forgets the solver's last frame, so that if the view is laid out by constraints later, the
    // frame it has then counts as given.
    if (mode == Mode::Pinned) record.applied.reset();
    if (!wanted) return;
    record.frameValues = frame;

    const double strength = mode == Mode::Pinned ? LayoutStrength::required : kStayStrength;
    // The solver works in window coordinates and the frame is relative to the superview. With the
    // superview's left at 100 and a frame x of 20, left - 100 = 20 puts the view at 120.
    LayoutExpression x = item.left(), y = item.top();
    if (parent) {
        x -= parent->left();
        y -= parent->top();
    }
    replace(record.frame, {LayoutConstraint(x, LayoutRelation::Equal, frame.x(), strength),
                           LayoutConstraint(y, LayoutRelation::Equal, frame.y(), strength),
                           LayoutConstraint(item.width(), LayoutRelation::Equal, frame.width(), strength),
                           LayoutConstraint(item.height(), LayoutRelation::Equal, frame.height(), strength)});
}

void ConstraintLayoutEngine::updateIntrinsicConstraints(Record& record, std::optional<double> heightForWidth)
{
    ViewLayoutItem& item = *record.current;
    Size size{View::kNoIntrinsicMetric, View::kNoIntrinsicMetric};
    std::array<float, 4> priorities{};
    // Pinned views keep the no-metric size, so going from laid out to pinned also clears the
    // intrinsic constraints.
    if (record.mode == Mode::LaidOut) {
        size = item.intrinsicContentSize();
        if (size.height >= 0) {
            // The width variable has a usable value only after an earlier pass applied one. On a
            // first pass the plain intrinsic height is used and refine corrects it after the
            // solve.
            if (!heightForWidth && record.applied) heightForWidth = item.intrinsicHeightForWidth(item.width().value());
            if (heightForWidth) size.height = *heightForWidth;
        }
        priorities = {
            item.huggingPriority(LayoutAxis::Horizontal), item.compressionResistancePriority(LayoutAxis::Horizontal),
            item.huggingPriority(LayoutAxis::Vertical), item.compressionResistancePriority(LayoutAxis::Vertical)};
    }
    if (size == record.intrinsicUsed && priorities == record.prioritiesUsed) return;
    record.intrinsicUsed = size;
    record.prioritiesUsed = priorities;

    std::vector<LayoutConstraint> next;
    // Two one-sided constraints for each length. For 80 they are at most 80 by hugging and at
    // least 80 by compression resistance, so a stronger width of 100 overrules only the first. A
    // negative length adds nothing.
    const auto keep = [&](const LayoutVariable& variable, double length, float hugging, float compression) {
        if (length < 0) return;
        next.emplace_back(variable, LayoutRelation::LessOrEqual, length, LayoutStrength::fromPriority(hugging));
        next.emplace_back(variable, LayoutRelation::GreaterOrEqual, length, LayoutStrength::fromPriority(compression));
    };
    keep(item.width(), size.width, priorities[0], priorities[1]);
    keep(item.height(), size.height, priorities[2], priorities[3]);
    replace(record.intrinsic, std::move(next));
}

// Answers whether the solver was given new insets, which tells refine that another solve is
// needed.
bool ConstraintLayoutEngine::updateMarginConstraints(Record& record, Window& window, const Rect& layoutRect)
{
    ViewLayoutItem& item = *record.current;
    if (!item.usesMargins()) return false;
    const EdgeInsets insets = marginsCovered(layoutRect, window);
    if (record.marginsUsed == insets) return false;
    record.marginsUsed = insets;
    const auto& m = item.marginVariables();
    replace(record.margins, {LayoutConstraint(m.top, LayoutRelation::Equal, insets.top),
                             LayoutConstraint(m.left, LayoutRelation::Equal, insets.left),
                             LayoutConstraint(m.bottom, LayoutRelation::Equal, insets.bottom),
                             LayoutConstraint(m.right, LayoutRelation::Equal, insets.right)});
    return true;
}

namespace {

// Translates to first anchor, relation, constant + multiplier * second anchor: a constant of 8 and
// a multiplier of 2 on a width of 50 compare with 108. Answers nothing when an item is gone.
std::optional<LayoutConstraint> solverConstraint(const Constraint& constraint)
{
    const auto first = constraint.firstAnchor().item().lock();
    if (!first) return std::nullopt;
    LayoutExpression rhs = constraint.constant();
    if (const LayoutAnchor* anchor = constraint.secondAnchor()) {
        const auto second = anchor->item().lock();
        if (!second) return std::nullopt;
        rhs += constraint.multiplier() * second->expression(anchor->attribute(), anchor->guide());
    }
    return LayoutConstraint(first->expression(constraint.firstAnchor().attribute(), constraint.firstAnchor().guide()),
                            constraint.relation(), std::move(rhs), LayoutStrength::fromPriority(constraint.priority()));
}

}  // namespace

// Asks the views of a departing constraint to hold their last frame, so that a side it leaves free
// does not jump. Views that no longer have a record are passed over.
void ConstraintLayoutEngine::markStaysForRefresh(const Constraint& constraint)
{
    const LayoutAnchor* second = constraint.secondAnchor();
    for (const LayoutAnchor* anchor : {&constraint.firstAnchor(), second}) {
        if (!anchor) continue;
        const auto item = anchor->item().lock();
        const auto found = item ? records_.find(item.get()) : records_.end();
        if (found != records_.end()) found->second->refreshStays = true;
    }
}

void ConstraintLayoutEngine::syncUserConstraints(Window& window)
{
    for (auto it = installed_.begin(); it != installed_.end();) {
        Installed& entry = it->second;
        const bool stale = entry.pass != pass_;
        // Out of use, or changed since it was added: either way the solver's version goes. A
        // changed constraint is left without a revision and is built again below.
        if (entry.revision && (stale || *entry.revision != it->first.revision())) {
            if (entry.solverConstraint) solver_.removeConstraint(*entry.solverConstraint);
            solverChanged_ = true;
            markStaysForRefresh(it->first);
            entry.solverConstraint.reset();
            entry.revision.reset();
        }
        it = stale ? installed_.erase(it) : std::next(it);
    }

    // Built before the views' own constraints are brought up to date, since building makes
    // the margin variables that those pin.
    std::vector<std::pair<Installed*, Constraint>> pending;
    for (const Constraint& constraint : active_) {
        Installed& entry = installed_[constraint];
        // Still in the solver, or refused, at its present revision.
        if (entry.revision) continue;
        entry.solverConstraint = solverConstraint(constraint);
        pending.emplace_back(&entry, constraint);
    }

    // Pinned frames first, so that a constraint contradicting one is the one refused.
    std::vector<Record*> ordered = visited_;
    // False sorts before true, so views without a first anchor lead; the stable sort keeps the
    // visiting order within both groups.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Record* a, const Record* b) { return a->firstAnchor < b->firstAnchor; });
    for (Record* record : ordered) {
        updateFrameConstraints(*record, window);
        updateIntrinsicConstraints(*record, std::nullopt);
        if (record->current->usesMargins()) {
            updateMarginConstraints(*record, window, layoutRectInWindow(record->current->view(), window));
        }
    }

    for (auto& [entry, constraint] : pending) {
        // Recorded before the outcome is known, so a refused constraint is neither tried nor
        // reported again in each pass.
        entry->revision = constraint.revision();
        solverChanged_ = true;
        if (entry->solverConstraint && !solver_.addConstraint(*entry->solverConstraint)) {
            Console::print("Layout: unsatisfiable constraint " + constraint.description() + "; left out");
            entry->solverConstraint.reset();
        }
    }
}

// Compares heights and margins with the solved frames and corrects the solver where they differ.
// Nothing is written to views here.
bool ConstraintLayoutEngine::refine(Window& window)
{
    bool changed = false;
    for (Record* record : visited_) {
        ViewLayoutItem& item = *record->current;
        if (record->mode == Mode::LaidOut && record->intrinsicUsed.height >= 0) {
            const double height = item.intrinsicHeightForWidth(item.width().value());
            // If 20 was used as the height and the solved width now needs 40, the vertical
            // constraints are rebuilt for 40 and the solver must run again.
            if (height != record->intrinsicUsed.height) {
                updateIntrinsicConstraints(*record, height);
                changed = true;
            }
        }
        if (item.usesMargins()) {
            // Taken from the solver because the views still have their old frames until apply
            // runs.
            const Rect solved{item.left().value(), item.top().value(), item.width().value(), item.height().value()};
            // The update stands left of the || so that it runs even when an earlier view has
            // already changed something.
            changed = updateMarginConstraints(*record, window, solved) || changed;
        }
    }
    return changed;
}

void ConstraintLayoutEngine::apply()
{
    for (Record* record : visited_) {
        // Pinned frames belong to whoever set them and are not written back.
        if (record->mode != Mode::LaidOut || !record->parent) continue;
        const ViewLayoutItem& item = *record->current;
        const ViewLayoutItem& parent = *record->parent->current;
        View& view = item.view();
        const double width = item.width().value(), height = item.height().value();
        // Back from window coordinates to the superview's.
        const double x = item.left().value() - parent.left().value();
        const double y = item.top().value() - parent.top().value();
        // The bounds origin is kept, since the solver knows nothing of it.
        view.setBounds({view.bounds().origin, {width, height}});
        view.setCenter({x + width / 2, y + height / 2});
        // Read back from the view instead of taken from the solver, so that rounding in the center
        // does not look like a frame set from outside in the next pass.
        record->applied = layoutFrame(view);
    }
}

void ConstraintLayoutEngine::dropUnvisited()
{
    std::erase_if(records_, [&](auto& entry) {
        Record& record = *entry.second;
        if (record.pass == pass_) return false;
        // The constraints must leave the solver before the record that lists them is erased. The
        // item may be destroyed by now, so `current` is not used.
        for (auto* list : {&record.frame, &record.intrinsic, &record.margins}) replace(*list, {});
        return true;
    });
}

}  // namespace platform
