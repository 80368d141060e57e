#pragma once

#include "Platform/UI/Core/FrameSource.h"

class QWindow;

namespace platform {

// Frames at the pace of the display a window is on, for a FrameClock: while frames are
// wanted it keeps one update request of the window's asked for (`QWindow::requestUpdate`:
// frame callbacks on Wayland, Qt's own pacing elsewhere), and the window hands each
// update request to `frameArrived` before it paints, so that what the frame moved is in
// the picture painted for it. The frame's time is the main queue's clock when the update
// request arrives. The window outlives the source's use (the window owns it).
class DisplayFrameSource final : public FrameSource {
public:
    explicit DisplayFrameSource(QWindow& window) : window_(window) {}

    void start(FrameClock& clock) override;
    void stop() override;

    [[nodiscard]] bool isRunning() const { return clock_ != nullptr; }

    // An update request of the window arrived: delivers a frame while frames are wanted
    // and asks for the next one. Nothing when none are wanted.
    void frameArrived();
    // The window was (re)exposed: a request made while it could not show anything may
    // have been dropped, so one is asked for again while frames are wanted.
    void windowExposed();

private:
    QWindow& window_;
    FrameClock* clock_ = nullptr;
};

}  // namespace platform
