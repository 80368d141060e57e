#pragma once

#include <deque>

#include "Platform/UI/Core/GestureRecognizer.h"

namespace platform {

// A continuous drag: begins once the touch has moved kMinimumDistance points (and no
// swipe of the same touch is still possible), changes with every movement and ends when
// the finger lifts. Translation is measured from where the touch went down, so the
// content under the finger can follow it exactly.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 10;
    // Velocity is taken over the samples of this last stretch of time.
    static constexpr Milliseconds kVelocityWindow = 100;

    // The finger's movement since the touch went down (or since setTranslation), in the
    // coordinate system of `view` (window points for nullptr).
    [[nodiscard]] Point translationInView(const View* view) const;
    // Makes the current translation read `translation` (in `view`'s coordinates).
    void setTranslation(Point translation, const View* view);
    // Points per second in `view`'s coordinates, from the recent touch samples.
    [[nodiscard]] Point velocityInView(const View* view) const;

    [[nodiscard]] bool waitsForFailureOf(const GestureRecognizer& other) const override;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    void reset() override;

private:
    struct Sample {
        Point location;
        Milliseconds time;
    };
    void addSample(const Touch& touch);

    Point origin_;  // window points; translation is location minus origin
    Point start_;
    std::deque<Sample> samples_;
};

}  // namespace platform
