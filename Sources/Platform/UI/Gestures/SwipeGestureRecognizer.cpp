/*
 * Watches one touch and decides from its distance, heading and age whether it was a swipe.
 * touchesBegan stores the starting point and time; moves and the lift both go through evaluate,
 * which acts only while the state is Possible, so a touch that was decided is not judged again.
 * performSwipe bypasses the touch path and runs a matching recogniser's action directly.
 */
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"

#include <cmath>
#include <memory>

#include "Platform/UI/Core/View.h"

namespace platform {

namespace {
// "Mostly along one axis": the stroke stays within about 30 degrees of it.
constexpr double kMaximumCrossRatio = 0.6;

SwipeDirection dominantDirection(Point moved)
{
    // A tie counts as horizontal and y grows downwards, so (20, 20) is Right and (5, -20) is Up.
    if (std::abs(moved.x) >= std::abs(moved.y)) return moved.x >= 0 ? SwipeDirection::Right : SwipeDirection::Left;
    return moved.y >= 0 ? SwipeDirection::Down : SwipeDirection::Up;
}
}  // namespace

void SwipeGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    direction_ = SwipeDirection::None;
}

void SwipeGestureRecognizer::touchesBegan(const Touch& touch)
{
    start_ = touch.locationInWindow;
    startTime_ = touch.timestamp;
}

void SwipeGestureRecognizer::evaluate(const Touch& touch)
{
    if (state() != GestureState::Possible) return;
    const Point moved = touch.locationInWindow - start_;
    const double major = std::max(std::abs(moved.x), std::abs(moved.y));
    const double minor = std::min(std::abs(moved.x), std::abs(moved.y));
    const SwipeDirection heading = dominantDirection(moved);
    // Age is tested first: a stroke that reaches 50 points only after 600 ms fails.
    if (touch.timestamp - startTime_ > kMaximumDuration) {
        setState(GestureState::Failed);
    } else if (major >= kDirectionDecisionDistance && !contains(allowed_, heading)) {
        setState(GestureState::Failed);
    } else if (major >= kMinimumDistance) {
        // With 60 points across, up to 36 down still passes, while 40 fails.
        if (minor > major * kMaximumCrossRatio) {
            setState(GestureState::Failed);
        } else {
            direction_ = heading;
            setState(GestureState::Recognized);
        }
    }
}

void SwipeGestureRecognizer::touchesMoved(const Touch& touch)
{
    evaluate(touch);
}

void SwipeGestureRecognizer::touchesEnded(const Touch& touch)
{
    // The lift may carry the last bit of movement, so it is judged before the touch is given up.
    evaluate(touch);
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const Touch&)
{
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

bool SwipeGestureRecognizer::performSwipe(View& view, SwipeDirection direction)
{
    if (!view.isReachableByTouch()) return false;
    for (View* candidate = &view; candidate; candidate = candidate->superview()) {
        for (const auto& recognizer : candidate->gestureRecognizers()) {
            auto swipe = std::dynamic_pointer_cast<SwipeGestureRecognizer>(recognizer);
            if (!swipe || !swipe->isEnabled() || !contains(swipe->allowed_, direction)) continue;
            swipe->direction_ = direction;
            // The action is copied first, so a handler that replaces onAction does not destroy the
            // function it is running in.
            if (const auto action = swipe->onAction) action(*swipe);
            return true;
        }
    }
    return false;
}

}  // namespace platform
