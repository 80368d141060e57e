#pragma once

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/FrameSource.h"

namespace platform {

// Frames every `kInterval` on the main queue, timed by the queue's clock: the source
// where no display paces the frames (off screen, and on virtual time, where tests make
// time pass and every frame falls on a known millisecond). The first frame comes one
// interval after `start`. A start on another queue than the one the running timer
// belongs to (a test installed a new one) starts over on the new queue.
class QueueFrameSource final : public FrameSource {
public:
    static constexpr Milliseconds kInterval = 16;

    ~QueueFrameSource() override;

    void start(FrameClock& clock) override;
    void stop() override;

    [[nodiscard]] bool isRunning() const { return timer_ != 0; }

private:
    TaskId timer_ = 0;
    MainQueue* queue_ = nullptr;
};

}  // namespace platform
