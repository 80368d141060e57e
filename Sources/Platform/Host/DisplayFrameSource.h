#pragma once

#include <optional>

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Core/FrameSource.h"

class QWindow;

namespace platform {

// Frames at the pace of the display a window is on, for a FrameClock: while frames are
// wanted it keeps one update request of the window's asked for (`QWindow::requestUpdate`:
// frame callbacks on Wayland, Qt's own pacing elsewhere), and the window hands each
// update request to `frameArrived` before it paints, so that what the frame moved is in
// the picture painted for it. The frame's time is the main queue's clock when the update
// request arrives. The window outlives the source's use (the window owns it).
//
// Where update requests come faster than the display shows frames (Qt paces them on a
// short fixed delay on X11), a request that arrives before most of a refresh interval has
// passed since the last frame is not a frame: the next one is asked for instead, so motion
// costs about one frame per refresh and not one per request.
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

    // The shortest time between two frames: most of the refresh interval of the window's
    // screen (of 60 Hz when the screen reports no rate).
    [[nodiscard]] Milliseconds shortestFrameInterval() const;

private:
    QWindow& window_;
    FrameClock* clock_ = nullptr;
    std::optional<Milliseconds> lastFrame_;
};

}  // namespace platform
