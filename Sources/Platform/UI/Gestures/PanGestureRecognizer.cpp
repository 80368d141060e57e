/*
 * Recognises a drag from touch samples in window space and reports its translation and velocity in
 * the coordinates of a given view. Two reference points are kept apart: start_ decides whether the
 * finger has moved far enough to begin, while origin_ is where translation is measured from and
 * can be shifted. Began, moved and ended touches are recorded before the state is decided, so what
 * is read afterwards includes the latest point.
 */
#include "Platform/UI/Gestures/PanGestureRecognizer.h"

#include <cmath>

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"

namespace platform {

namespace {
// Maps a window-space vector into `view`'s coordinates (direction and length only).
Point vectorInView(Point vector, const View* view)
{
    if (!view) return vector;
    // Subtracting the mapped zero point cancels the view's offset: in an unscaled view at (100,
    // 0), the vector (10, 0) gives (-90, 0) - (-100, 0) = (10, 0).
    return view->convertFromWindow(vector) - view->convertFromWindow({0, 0});
}
Point vectorToWindow(Point vector, const View* view)
{
    if (!view) return vector;
    return view->convertToWindow(vector) - view->convertToWindow({0, 0});
}
}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const
{
    if (samples_.empty()) return {};
    return vectorInView(samples_.back().location - origin_, view);
}

// Moves origin_ and leaves start_ alone, so the distance test is unaffected. Setting zero with the
// finger at (50, 0) makes a later touch at (58, 0) read as (8, 0).
void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    const Point current = samples_.empty() ? start_ : samples_.back().location;
    origin_ = current - vectorToWindow(translation, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (samples_.size() < 2) return {};
    const Sample& last = samples_.back();
    const Sample* first = &samples_.front();
    for (const Sample& sample : samples_) {
        if (last.time - sample.time <= kVelocityWindow) {
            first = &sample;
            break;
        }
    }
    // Every earlier sample is older than the window, so the one just before the last serves as the
    // base; otherwise the last would be compared with itself.
    if (first == &last) first = &samples_[samples_.size() - 2];
    // Timestamps are in milliseconds: 10 points in 20 ms give 10 / 0.02 = 500 points per second.
    // Equal timestamps yield zero instead of a division by zero.
    const double seconds = static_cast<double>(last.time - first->time) / 1000.0;
    if (seconds <= 0) return {};
    return vectorInView((last.location - first->location) * (1.0 / seconds), view);
}

bool PanGestureRecognizer::waitsForFailureOf(const GestureRecognizer& other) const
{
    return dynamic_cast<const SwipeGestureRecognizer*>(&other) != nullptr;
}

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    samples_.clear();
    origin_ = start_ = {};
}

void PanGestureRecognizer::addSample(const Touch& touch)
{
    samples_.push_back({touch.locationInWindow, touch.timestamp});
    // Keep one sample older than the window, so that a slow last stretch still has a base.
    while (samples_.size() > 2 && touch.timestamp - samples_[1].time > kVelocityWindow) samples_.pop_front();
}

void PanGestureRecognizer::touchesBegan(const Touch& touch)
{
    samples_.clear();
    start_ = origin_ = touch.locationInWindow;
    addSample(touch);
}

void PanGestureRecognizer::touchesMoved(const Touch& touch)
{
    addSample(touch);
    switch (state()) {
        case GestureState::Possible: {
            const Point moved = touch.locationInWindow - start_;
            if (std::hypot(moved.x, moved.y) >= kMinimumDistance && mayBegin()) setState(GestureState::Began);
            break;
        }
        case GestureState::Began:
        case GestureState::Changed:
            setState(GestureState::Changed);
            break;
        default:
            break;
    }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch)
{
    addSample(touch);
    // A drag held back by a swipe that failed only at the lift still counts.
    const Point moved = touch.locationInWindow - start_;
    // Began set here turns into Ended just below, so on return the state reads Ended.
    if (state() == GestureState::Possible && std::hypot(moved.x, moved.y) >= kMinimumDistance && mayBegin()) {
        setState(GestureState::Began);
    }
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void PanGestureRecognizer::touchesCancelled(const Touch&)
{
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Cancelled);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

}  // namespace platform
