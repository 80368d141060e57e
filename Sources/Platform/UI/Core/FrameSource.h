#pragma once

namespace platform {

class FrameClock;

// Where a FrameClock's frames come from: a display's pace in a real window, a fixed
// interval on the main queue elsewhere. Main thread only.
class FrameSource {
public:
    virtual ~FrameSource() = default;

    // Frames are wanted: from now until `stop`, call `clock.deliverFrame` once per frame
    // with the frame's time on the main queue's monotonic clock. Called whenever a
    // subscriber joins, so it may come while frames already flow: then it changes
    // nothing (the pace stays the source's own).
    virtual void start(FrameClock& clock) = 0;
    // No frames are wanted any more; ask the platform for nothing until the next `start`.
    virtual void stop() = 0;
};

}  // namespace platform
