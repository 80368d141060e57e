#pragma once

#include <functional>

#include "Platform/UI/Touch.h"

namespace platform {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Watches the touches that begin on its view (or the view's subviews) and decides
// whether they make its gesture. Concrete recognisers (tap, swipe, pan) are subclasses;
// the window's touch dispatch decides between them.
class GestureRecognizer {
public:
    virtual ~GestureRecognizer() = default;

    [[nodiscard]] View* view() const { return view_; }
    [[nodiscard]] GestureState state() const { return state_; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Runs on the main queue each time the recogniser recognises (a discrete gesture)
    // or changes state while recognised (a continuous one).
    std::function<void(GestureRecognizer&)> onAction;

    virtual void touchesBegan(const Touch& touch) = 0;
    virtual void touchesMoved(const Touch& touch) = 0;
    virtual void touchesEnded(const Touch& touch) = 0;
    virtual void touchesCancelled(const Touch& touch) = 0;
    // Back to Possible after a gesture ended or failed.
    virtual void reset() { state_ = GestureState::Possible; }

protected:
    void setState(GestureState state) { state_ = state; }

private:
    friend class View;
    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
};

}  // namespace platform
