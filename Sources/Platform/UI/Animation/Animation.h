#pragma once

#include <functional>
#include <optional>

#include "Platform/Foundation/Clock.h"

namespace platform {

class View;

enum class AnimationCurve { Linear, EaseIn, EaseOut, EaseInOut };

// A damped harmonic oscillator from the old value to the new one. `dampingRatio` 1 is
// critically damped, below 1 overshoots; `initialVelocity` is in distances per second
// (1: the whole distance in one second). It settles within the animation's duration.
struct SpringParameters {
    double dampingRatio = 1;
    double initialVelocity = 0;
};

struct AnimationOptions {
    double duration = 0.25;  // seconds
    double delay = 0;        // seconds
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::optional<SpringParameters> spring;  // replaces the curve when set
    // While an animation without it runs (or waits for its delay), the views it animates
    // take no touches: hit testing passes over them and their subviews, to what lies
    // behind. The rest of the window stays live.
    bool allowUserInteraction = false;
};

// Block animations of the views' animatable properties (centre, bounds, transform,
// alpha, background and border colour).
//
// `animate` runs `changes` at once with a recorder installed, so the model values take
// their new values immediately while each view's presentation moves from the old value
// (or the value on screen, when an animation of that property was running) to the new
// one, ticked at every frame of `FrameClock::main()` (the display's pace in a real
// window, every kTickInterval of main-queue time elsewhere). Progress comes from the
// frame's time, so a late frame shows the motion further on and an animation ends on
// time however the frames come. Each tick asks the window for a frame (the views'
// `setNeedsDisplay`). At the end the presentation values are cleared and
// `completion` runs once with `finished` true; an animation whose properties were all
// taken over by a later animation, or removed, completes with false once none of its
// properties is left. Completions run on the main queue, never inside `animate`.
// Without a duration and delay the changes simply apply. The animations hold no frame
// subscription while nothing animates. Main thread only.
class Animation {
public:
    // The interval of the frames on the main queue (virtual time, off screen).
    static constexpr Milliseconds kTickInterval = 16;

    static void animate(const AnimationOptions& options, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});

    // Whether an animation without `allowUserInteraction` animates `view` (running or
    // waiting for its delay), so that it takes no touches.
    [[nodiscard]] static bool isHoldingTouches(const View& view);
    [[nodiscard]] static bool isAnimating();
    [[nodiscard]] static bool isAnimating(const View& view);

    // Stops `view`'s animations where they are: the view shows its model values and the
    // animations complete with false.
    static void removeAll(View& view);
    // Stops every animation the same way (for a host shutting down, or between tests).
    static void removeAllAnimations();
};

}  // namespace platform
