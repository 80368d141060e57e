#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Animation/Animated.h"

namespace platform {

class View;

// A change between screens. Animated, it takes `duration` of main-queue time, the views
// moving with an ease-out curve; then `completion` runs on the main queue at the end of
// the duration. Meanwhile one view (`heldBack`: the screen coming in) takes no touches
// until it is in place; everything else stays live, a leaving screen included (a quick
// second tap on it still counts, as on a phone). Not animated, `completion` runs before `start`
// returns.
//
// The handle may be dropped: the transition still completes. `finishNow` jumps to the
// end (for a new transition that must not wait for the running one).
class ViewTransition : public std::enable_shared_from_this<ViewTransition> {
public:
    struct Steps {
        // Puts the views where the transition starts (runs at once).
        std::function<void()> prepare;
        // Moves the views to where the transition ends; animated, the changes run in an
        // animation block (Animation) so that the views glide there.
        std::function<void()> animations;
        // The views the animations move, so that finishing early can stop them.
        std::vector<std::weak_ptr<View>> views;
        // The view that takes no touches while the transition runs: the screen coming in,
        // or a presented screen going away.
        std::weak_ptr<View> heldBack;
        std::function<void()> completion;
    };

    [[nodiscard]] static std::shared_ptr<ViewTransition> start(Animated animated, Milliseconds duration, Steps steps);

    ~ViewTransition();
    ViewTransition(const ViewTransition&) = delete;
    ViewTransition& operator=(const ViewTransition&) = delete;

    void finishNow();
    [[nodiscard]] bool isFinished() const { return finished_; }

    // Whether a running transition holds `view` back from touches.
    [[nodiscard]] static bool isHoldingTouches(const View& view);

private:
    ViewTransition() = default;
    void finish();

    std::function<void()> completion_;
    std::vector<std::weak_ptr<View>> views_;
    std::weak_ptr<View> heldBack_;
    std::uint64_t task_ = 0;
    bool finished_ = false;
    bool holding_ = false;
};

}  // namespace platform
