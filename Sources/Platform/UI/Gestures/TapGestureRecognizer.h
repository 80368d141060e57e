#pragma once

#include "Platform/UI/Core/GestureRecognizer.h"

namespace platform {

// Recognises a single tap: a touch that stays within kAllowableMovement points of where
// it began and ends within kMaximumDuration.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10;
    static constexpr Milliseconds kMaximumDuration = 500;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    [[nodiscard]] bool staysATap(const Touch& touch) const;

    Point start_;
    Milliseconds startTime_ = 0;
};

}  // namespace platform
