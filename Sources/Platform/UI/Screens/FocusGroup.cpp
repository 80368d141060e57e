#include "Platform/UI/Screens/FocusGroup.h"

#include <algorithm>
#include <utility>

#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

namespace {
// The corner radius of what shows as the view's outline: its own corners, else those of
// a subview that fills it (a cell's rounded content), else those of the superviews it
// fills (a button over a rounded body).
double outlineRadius(const View& view)
{
    if (view.cornerRadius() > 0) return view.cornerRadius();
    for (const auto& child : view.subviews()) {
        if (child->cornerRadius() > 0 && child->frame() == view.bounds()) return child->cornerRadius();
    }
    for (const View* filled = &view; filled->superview(); filled = filled->superview()) {
        const View& holder = *filled->superview();
        // Sizes alone are compared, so the walk climbs through equally sized holders and stops at
        // the first that differs.
        if (filled->frame().size != holder.bounds().size) break;
        if (holder.cornerRadius() > 0) return holder.cornerRadius();
    }
    return 0;
}
}  // namespace

FocusGroup::FocusGroup(Source source) : source_(std::move(source)), ring_(std::make_shared<View>())
{
    // The ring covers the whole control, so it must not take the touches meant for it.
    ring_->setUserInteractionEnabled(false);
    ring_->setBorderWidth(kRingWidth);
    ring_->setBorderColor(kRingColor);
    ring_->setAccessibilityElementsHidden(true);
    ring_->setAccessibilityIdentifier("focusRing");
}

FocusGroup::~FocusGroup()
{
    // The view showing the ring may outlive this group and would otherwise go on displaying it.
    ring_->removeFromSuperview();
}

void FocusGroup::installKeys(ViewController& screen)
{
    const auto add = [&](Key key, KeyModifiers modifiers, KeyCommand::Action action) {
        screen.addKeyCommand({key, modifiers, std::move(action)});
    };
    add(Key::Tab, KeyModifiers::None, [this] { return move(Move::Next); });
    add(Key::Tab, KeyModifiers::Shift, [this] { return move(Move::Previous); });
    add(Key::Left, KeyModifiers::None, [this] { return move(Move::Left); });
    add(Key::Right, KeyModifiers::None, [this] { return move(Move::Right); });
    add(Key::Up, KeyModifiers::None, [this] { return move(Move::Up); });
    add(Key::Down, KeyModifiers::None, [this] { return move(Move::Down); });
    // Both keys answer false until a movement key has focused something.
    add(Key::Space, KeyModifiers::None, [this] { return activate(); });
    add(Key::Return, KeyModifiers::None, [this] { return activate(); });
}

namespace {

// The section of the grid's first `grid` targets that `index` lies in: its first target
// and one past its last.
std::pair<std::size_t, std::size_t> sectionOf(std::size_t index, const FocusGroup::Targets& targets, std::size_t grid)
{
    std::size_t begin = 0;
    std::size_t end = grid;
    for (const std::size_t start : targets.sectionStarts) {
        if (start == 0 || start >= grid) continue;
        if (start <= index) {
            begin = std::max(begin, start);
        } else {
            end = std::min(end, start);
        }
    }
    return {begin, end};
}

}  // namespace

std::optional<std::size_t> FocusGroup::destination(Move move, const Targets& targets) const
{
    const std::size_t count = targets.targets.size();
    if (count == 0) return std::nullopt;
    if (!focused_ || *focused_ >= count) return 0;
    const std::size_t at = *focused_;
    const std::size_t grid = std::min(targets.gridCount, count);
    const std::size_t columns = std::max<std::size_t>(1, targets.columns);
    switch (move) {
        case Move::Next:
            return (at + 1) % count;
        case Move::Previous:
            return (at + count - 1) % count;
        case Move::Right:
            return at + 1 < count ? at + 1 : at;
        case Move::Left:
            return at > 0 ? at - 1 : at;
        case Move::Down: {
            if (at >= grid) return at + 1 < count ? at + 1 : at;
            const auto [begin, end] = sectionOf(at, targets, grid);
            if (at + columns < end) return at + columns;
            // A shorter last row below: its last target.
            if ((at - begin) / columns < (end - 1 - begin) / columns) return end - 1;
            if (end < grid) {
                // The next section's first row, in the same column where it reaches that far.
                const auto [nextBegin, nextEnd] = sectionOf(end, targets, grid);
                return std::min(nextBegin + (at - begin) % columns, nextEnd - 1);
            }
            return grid < count ? grid : at;
        }
        case Move::Up: {
            if (at == grid && grid > 0) return std::min(lastGridIndex_, grid - 1);
            if (at > grid) return at - 1;
            if (at == grid) return at;
            const auto [begin, end] = sectionOf(at, targets, grid);
            if (at - begin >= columns) return at - columns;
            if (begin == 0) return at;
            // The previous section's last row, in the same column where it reaches that far.
            const auto [previousBegin, previousEnd] = sectionOf(begin - 1, targets, grid);
            const std::size_t lastRow = previousBegin + (previousEnd - 1 - previousBegin) / columns * columns;
            return std::min(lastRow + (at - begin) % columns, previousEnd - 1);
        }
    }
    return at;
}

bool FocusGroup::move(Move move)
{
    const Targets targets = source_ ? source_() : Targets{};
    const auto next = destination(move, targets);
    if (!next) return false;
    focused_ = next;
    if (*next < targets.gridCount) lastGridIndex_ = *next;
    const Target& target = targets.targets[*next];
    // Must come before the view is asked for, as a target scrolled out of view may have none until
    // it is revealed.
    if (target.reveal) target.reveal();
    refresh();
    View* shown = target.view ? target.view() : nullptr;
    AccessibilityTree::setFocus(shown);
    return true;
}

bool FocusGroup::activate()
{
    if (!focused_) return false;
    const Targets targets = source_ ? source_() : Targets{};
    if (*focused_ >= targets.targets.size()) return false;
    const Target& target = targets.targets[*focused_];
    return target.activate && target.activate();
}

void FocusGroup::refresh()
{
    View* shown = nullptr;
    if (focused_) {
        const Targets targets = source_ ? source_() : Targets{};
        if (*focused_ < targets.targets.size() && targets.targets[*focused_].view) {
            shown = targets.targets[*focused_].view();
        }
    }
    // Just the ring goes; focused_ stays, so a later refresh can show it again once the target has
    // a view.
    if (!shown) {
        ring_->removeFromSuperview();
        return;
    }
    if (ring_->superview() != shown) shown->addSubview(ring_);
    // Subviews added since the last refresh would otherwise cover the ring.
    shown->bringSubviewToFront(*ring_);
    ring_->setFrame(shown->bounds());
    ring_->setCornerRadius(outlineRadius(*shown));
}

}  // namespace platform
