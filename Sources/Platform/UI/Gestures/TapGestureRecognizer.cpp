/*
 * Accepts a touch as a tap when it is lifted near its starting point and soon enough; a move that
 * breaks either limit fails it at once, and coming back does not revive it.
 */
#include "Platform/UI/Gestures/TapGestureRecognizer.h"

#include <cmath>

namespace platform {

bool TapGestureRecognizer::staysATap(const Touch& touch) const
{
    const Point moved = touch.locationInWindow - start_;
    return std::hypot(moved.x, moved.y) <= kAllowableMovement && touch.timestamp - startTime_ <= kMaximumDuration;
}

void TapGestureRecognizer::touchesBegan(const Touch& touch)
{
    start_ = touch.locationInWindow;
    startTime_ = touch.timestamp;
}

void TapGestureRecognizer::touchesMoved(const Touch& touch)
{
    if (state() == GestureState::Possible && !staysATap(touch)) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& touch)
{
    if (state() != GestureState::Possible) return;
    // mayBegin is asked only once both limits hold; a refusal fails the tap.
    setState(staysATap(touch) && mayBegin() ? GestureState::Recognized : GestureState::Failed);
}

void TapGestureRecognizer::touchesCancelled(const Touch&)
{
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

}  // namespace platform
