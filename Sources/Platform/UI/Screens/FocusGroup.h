#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/UI/Graphics/Color.h"

namespace platform {

class View;
class ViewController;

// A keyboard focus over the controls of one screen, shown as a ring on the focused one.
// Tab and Shift+Tab step through the targets in order, wrapping round; Left and Right
// step to the previous and next target; Up and Down move by rows within the grid that
// the first `gridCount` targets form in `columns` columns (each of its sections starting a
// row of its own), Down from the grid's last row goes to the first target after the grid
// and Up from there back into the grid. Space
// and Return activate the focused target, which does what a tap on it does. Nothing is
// focused, and no ring shows, until the first of these keys, which focuses the first
// target. The focused control also takes the accessibility focus, so a screen reader
// reads it. Main thread only.
class FocusGroup {
public:
    static constexpr double kRingWidth = 4;
    static inline const Color kRingColor = Color::hex(0x4DA3FF);

    struct Target {
        // The view that shows the target now; nullptr while it has none (an item of a
        // list scrolled out of view).
        std::function<View*()> view;
        // Brings the target into view; called when the focus moves to it. Optional.
        std::function<void()> reveal;
        // The tap the key stands for; answers whether it landed.
        std::function<bool()> activate;
    };
    struct Targets {
        std::vector<Target> targets;
        std::size_t gridCount = 0;
        std::size_t columns = 1;
        // The grid targets that begin a section, on a new row (the first always does).
        std::vector<std::size_t> sectionStarts;
    };
    // Asked again for every key, so that the targets follow the screen's content.
    using Source = std::function<Targets()>;

    explicit FocusGroup(Source source);
    ~FocusGroup();
    FocusGroup(const FocusGroup&) = delete;
    FocusGroup& operator=(const FocusGroup&) = delete;

    // Adds the group's keys to `screen`, which must own this group (the commands refer
    // to it).
    void installKeys(ViewController& screen);

    [[nodiscard]] std::optional<std::size_t> focusedIndex() const { return focused_; }
    // Moves the ring to the view that shows the focused target now: after a scroll or a
    // reload, when cells have been reused.
    void refresh();
    // The ring (for tests): a subview of the focused target's view while one is shown.
    [[nodiscard]] const View& ring() const { return *ring_; }

private:
    enum class Move { Next, Previous, Left, Right, Up, Down };
    bool move(Move move);
    bool activate();
    [[nodiscard]] std::optional<std::size_t> destination(Move move, const Targets& targets) const;

    Source source_;
    std::optional<std::size_t> focused_;
    // The grid target focused last, where Up from below the grid goes back to.
    std::size_t lastGridIndex_ = 0;
    std::shared_ptr<View> ring_;
};

}  // namespace platform
