/*
 * Queues reportable states in pendingActions_ rather than running onAction, so one touch can
 * report several.
 */
#include "Platform/UI/Core/GestureRecognizer.h"

#include "Platform/UI/Core/View.h"

namespace platform {

Point GestureRecognizer::locationInView(const View* view) const
{
    return view ? view->convertFromWindow(lastLocationInWindow_) : lastLocationInWindow_;
}

bool GestureRecognizer::waitsForFailureOf(const GestureRecognizer&) const
{
    return false;
}

void GestureRecognizer::setState(GestureState state)
{
    const bool reportable = state == GestureState::Began || state == GestureState::Changed ||
                            state == GestureState::Ended || state == GestureState::Cancelled;
    // Repeating a state reports nothing, except Changed: two moves in a row queue two entries, so
    // the action follows the movement.
    if (state == state_ && state != GestureState::Changed) return;
    state_ = state;
    if (reportable) pendingActions_.push_back(state);
}

}  // namespace platform
