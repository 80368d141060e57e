#pragma once

#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/FrameSource.h"

// A display that a test drives by hand: it records whether frames are wanted, and
// `frame(time)` delivers one frame at `time` when they are (as a display does only then).
class ManualFrameSource final : public platform::FrameSource {
public:
    void start(platform::FrameClock& clock) override
    {
        if (!clock_) ++starts;
        clock_ = &clock;
    }
    void stop() override { clock_ = nullptr; }

    [[nodiscard]] bool wantsFrames() const { return clock_ != nullptr; }
    // Answers whether a frame was delivered.
    bool frame(platform::Milliseconds time)
    {
        if (!clock_) return false;
        clock_->deliverFrame(time);
        return true;
    }

    int starts = 0;

private:
    platform::FrameClock* clock_ = nullptr;
};
