#pragma once

#include <functional>
#include <vector>

#include "Platform/UI/Core/Touch.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

class View;

// Discrete recognisers (tap, swipe) go from Possible straight to Recognized (= Ended);
// continuous ones (pan) go Began, Changed..., then Ended or Cancelled.
enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Watches the touches that begin on its view (or the view's subviews) and decides
// whether they make its gesture. Concrete recognisers (tap, swipe, pan) are subclasses;
// the window's touch dispatch (TouchDispatcher) decides between them: the first
// recogniser of a touch to recognise wins and every other one of that touch fails.
class GestureRecognizer {
public:
    virtual ~GestureRecognizer() = default;

    [[nodiscard]] View* view() const { return view_; }
    [[nodiscard]] GestureState state() const { return state_; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // When true (the default) the view the touch began on gets touchesCancelled as soon
    // as this recogniser recognises, and no further touches of that sequence.
    [[nodiscard]] bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // Runs synchronously, on the main queue while the touch is delivered, when the
    // recogniser recognises (a discrete gesture) and at each state change or movement
    // while recognised (a continuous one). It may remove the view or the recogniser.
    std::function<void(GestureRecognizer&)> onAction;

    // Where the latest touch of the gesture is, in `view`'s bounds coordinates (window
    // points for nullptr).
    [[nodiscard]] Point locationInView(const View* view) const;

    // Whether this recogniser may begin only once `other` (a recogniser of the same
    // touch) has failed. A pan waits for swipes, so that a quick flick stays a swipe.
    [[nodiscard]] virtual bool waitsForFailureOf(const GestureRecognizer& other) const;

    virtual void touchesBegan(const Touch& touch) = 0;
    virtual void touchesMoved(const Touch& touch) = 0;
    virtual void touchesEnded(const Touch& touch) = 0;
    virtual void touchesCancelled(const Touch& touch) = 0;
    // Back to Possible; the dispatcher calls it before each new touch sequence.
    virtual void reset() { state_ = GestureState::Possible; }

protected:
    // Moves to `state`; a move to Began, Changed, Ended or Cancelled (or Changed again)
    // makes the dispatcher run `onAction` once the touch has been handled.
    void setState(GestureState state);
    // False while a recogniser this one waits for is still possible: stay Possible.
    [[nodiscard]] bool mayBegin() const { return mayBegin_; }

private:
    friend class View;
    friend class TouchDispatcher;
    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool mayBegin_ = true;
    // The states to report since the dispatcher last ran the action (a pan may begin
    // and end within one touch).
    std::vector<GestureState> pendingActions_;
    Point lastLocationInWindow_;
};

}  // namespace platform
