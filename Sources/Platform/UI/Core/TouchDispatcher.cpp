/*
 * Follows one touch at a time from its beginning to its end or cancellation and shares it between
 * gesture recognisers and the view that was hit. A beginning touch fixes the hit view and the
 * recognisers on it and its ancestors; later touches with the same id go to the recognisers first,
 * then to the view. The first recogniser to report an action wins, which fails the others and may
 * cut the view off. Callbacks can end the sequence at any point, so it is checked again after
 * them.
 */
#include "Platform/UI/Core/TouchDispatcher.h"

#include <algorithm>
#include <utility>

#include "Platform/UI/Core/GestureRecognizer.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {
bool isActive(const GestureRecognizer& recognizer)
{
    const GestureState state = recognizer.state();
    return state == GestureState::Possible || state == GestureState::Began || state == GestureState::Changed;
}
}  // namespace

// The window is held by a flag and other views by a weak pointer, so the result is null once the
// hit view is destroyed.
View* TouchDispatcher::hitView() const
{
    if (!sequence_) return nullptr;
    if (sequence_->hitIsWindow) return &window_;
    return sequence_->hitView.lock().get();
}

void TouchDispatcher::send(const Touch& touch)
{
    if (touch.phase == TouchPhase::Began) {
        // A second finger takes over: the running sequence is cancelled first, so its recognisers
        // and view are not left waiting for an end.
        if (sequence_) cancelCurrent();
        begin(touch);
        return;
    }
    if (!sequence_ || sequence_->touchId != touch.id) return;

    // Recognisers go first, so that one winning on this touch can keep the same touch from the
    // view.
    feedRecognizers(touch);
    deliverToView(touch);
    if (sequence_ && (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)) sequence_.reset();
}

void TouchDispatcher::begin(const Touch& touch)
{
    // Returning without a sequence makes send drop the later moves and the end of this touch too.
    if (window_.isIgnoringInteraction()) return;
    window_.layoutIfNeeded();
    View* hit = window_.hitTest(window_.convertFromWindow(touch.locationInWindow));
    if (!hit) return;

    Sequence sequence;
    sequence.touchId = touch.id;
    sequence.hitIsWindow = hit == &window_;
    if (!sequence.hitIsWindow) sequence.hitView = hit->weak_from_this();
    // Collected from the hit view up to the root, so recognisers on deeper views are fed earlier.
    for (View* view = hit; view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (recognizer->isEnabled()) sequence.recognizers.push_back(recognizer);
        }
    }
    // Recognisers that wait for others go after the ones they wait for, so that a
    // failure earlier in the same touch frees them at once. The test looks at a copy:
    // the partition moves elements out of the vector while it runs.
    const auto collected = sequence.recognizers;
    // Stable, so each group keeps its deepest-first order. With [single, double], where single
    // waits for double, the result is [double, single].
    std::stable_partition(sequence.recognizers.begin(), sequence.recognizers.end(), [&](const auto& candidate) {
        return std::none_of(collected.begin(), collected.end(),
                            [&](const auto& other) { return candidate->waitsForFailureOf(*other); });
    });
    for (const auto& recognizer : sequence.recognizers) {
        recognizer->reset();
        recognizer->pendingActions_.clear();
    }
    sequence_ = std::move(sequence);

    feedRecognizers(touch);
    deliverToView(touch);
}

void TouchDispatcher::feedRecognizers(const Touch& touch)
{
    // A copy: an action may end the sequence or change the tree.
    const auto recognizers = sequence_->recognizers;
    for (const auto& recognizer : recognizers) {
        if (!sequence_) return;
        if (!recognizer->view() || !isActive(*recognizer)) continue;
        if (sequence_->winner && sequence_->winner != recognizer.get()) {
            recognizer->state_ = GestureState::Failed;
            continue;
        }
        // Worked out anew before each feed, so a recogniser that failed earlier in this loop no
        // longer holds back those waiting for it.
        recognizer->mayBegin_ = std::none_of(recognizers.begin(), recognizers.end(), [&](const auto& other) {
            return other != recognizer && other->state() == GestureState::Possible && other->view() &&
                   recognizer->waitsForFailureOf(*other);
        });
        feed(*recognizer, touch);
    }
}

void TouchDispatcher::feed(GestureRecognizer& recognizer, const Touch& touch)
{
    recognizer.lastLocationInWindow_ = touch.locationInWindow;
    switch (touch.phase) {
        case TouchPhase::Began:
            recognizer.touchesBegan(touch);
            break;
        case TouchPhase::Moved:
            recognizer.touchesMoved(touch);
            break;
        case TouchPhase::Ended:
            recognizer.touchesEnded(touch);
            break;
        case TouchPhase::Cancelled:
            recognizer.touchesCancelled(touch);
            break;
    }
    if (recognizer.pendingActions_.empty()) return;
    // The list is emptied before any action runs, so each report is handed out once.
    const auto reported = std::exchange(recognizer.pendingActions_, {});
    const GestureState finalState = recognizer.state_;

    if (!sequence_->winner) {
        sequence_->winner = &recognizer;
        for (const auto& other : sequence_->recognizers) {
            // The losers are failed directly, without a touch callback, and isActive then keeps
            // them out of the rest of the sequence.
            if (other.get() != &recognizer && isActive(*other)) other->state_ = GestureState::Failed;
        }
        if (recognizer.cancelsTouchesInView() && sequence_->viewReceivesTouches) {
            sequence_->viewReceivesTouches = false;
            // A view that never saw the touch begin gets no cancellation. This happens when a
            // recogniser wins on the very first touch.
            if (sequence_->viewBegan) {
                if (View* view = hitView()) {
                    Touch cancelled = touch;
                    cancelled.phase = TouchPhase::Cancelled;
                    view->touchesCancelled(cancelled);
                }
            }
        }
    }
    if (!recognizer.onAction) return;
    // The action may drop the last owner of the recogniser; keep it for the calls.
    const auto held = std::find_if(sequence_->recognizers.begin(), sequence_->recognizers.end(),
                                   [&](const auto& candidate) { return candidate.get() == &recognizer; });
    const std::shared_ptr<GestureRecognizer> alive = *held;
    for (const GestureState state : reported) {
        // Each report shows the state it is about; the last one is the current state.
        recognizer.state_ = state;
        // Copied on each round, because an action may replace or clear onAction while it runs;
        // clearing it stops the remaining reports.
        auto action = recognizer.onAction;
        if (action) action(recognizer);
    }
    // A state that the action set itself, such as a reset, differs from the last report and is
    // kept.
    if (recognizer.state_ == reported.back()) recognizer.state_ = finalState;
}

void TouchDispatcher::deliverToView(const Touch& touch)
{
    if (!sequence_ || !sequence_->viewReceivesTouches) return;
    View* view = hitView();
    if (!view) return;
    // Keep the view alive while it handles the touch; it may remove itself.
    std::shared_ptr<View> keep = sequence_->hitIsWindow ? nullptr : sequence_->hitView.lock();
    switch (touch.phase) {
        case TouchPhase::Began:
            sequence_->viewBegan = true;
            view->touchesBegan(touch);
            break;
        case TouchPhase::Moved:
            view->touchesMoved(touch);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(touch);
            break;
        case TouchPhase::Cancelled:
            view->touchesCancelled(touch);
            break;
    }
}

void TouchDispatcher::cancelCurrent()
{
    if (!sequence_) return;
    Touch cancelled;
    cancelled.id = sequence_->touchId;
    cancelled.phase = TouchPhase::Cancelled;
    cancelled.timestamp = 0;
    // Going through send gives recognisers and view their cancellation by the usual path and ends
    // the sequence there.
    send(cancelled);
}

}  // namespace platform
