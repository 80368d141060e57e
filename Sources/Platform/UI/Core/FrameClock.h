#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/Clock.h"

namespace platform {

class FrameSource;

// The beat of everything that moves on screen by itself: animations, scrolling that
// decelerates or glides. What moves subscribes while it moves and drops its subscription
// when it comes to rest; while nobody is subscribed the clock asks its source for nothing,
// so an idle application wakes no timer.
//
// Each frame every subscriber runs once with the frame's time (milliseconds on the main
// queue's monotonic clock), the same time for all of them. Motion is computed from that
// time, not from a count of frames, so a late frame moves things further instead of
// slowing them down, and changing the source keeps every motion's timing.
//
// The frames come from a FrameSource: by default a QueueFrameSource (a fixed interval on
// the main queue, as virtual time and off-screen runs need); a host with a display
// installs one paced by the display. `main()` lives for the process; any other clock must
// outlive its subscriptions. Main thread only.
class FrameClock {
public:
    using FrameCallback = std::function<void(Milliseconds frameTime)>;

    // Keeps its callback subscribed while it lives; dropping or resetting it unsubscribes.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { reset(); }
        Subscription(Subscription&& other) noexcept : clock_(other.clock_), id_(other.id_) { other.id_ = 0; }
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void reset();
        [[nodiscard]] bool isActive() const { return id_ != 0; }

    private:
        friend class FrameClock;
        Subscription(FrameClock* clock, std::uint64_t id) : clock_(clock), id_(id) {}
        FrameClock* clock_ = nullptr;
        std::uint64_t id_ = 0;
    };

    [[nodiscard]] static FrameClock& main();

    FrameClock();
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Runs `callback` at every frame from the next one on, until the subscription goes.
    // A callback may subscribe and unsubscribe anything, itself included: one that joins
    // during a frame runs from the next frame, one that leaves runs no more.
    [[nodiscard]] Subscription subscribe(FrameCallback callback);
    [[nodiscard]] bool hasSubscribers() const { return !subscribers_.empty(); }

    // Makes `source` give the frames from now on (nullptr: the default fixed interval on
    // the main queue). The old source is stopped; the new one starts when someone is
    // subscribed.
    void setSource(std::shared_ptr<FrameSource> source);
    [[nodiscard]] const std::shared_ptr<FrameSource>& source() const { return source_; }

    // Called by the source once per frame, with the frame's time on the main queue's
    // monotonic clock (every source reads that clock, so a change of source keeps the
    // times in step). A frame delivered from inside a frame is dropped.
    void deliverFrame(Milliseconds frameTime);

    // The time of the last frame delivered, and how many frames have been (for measuring).
    [[nodiscard]] Milliseconds lastFrameTime() const { return lastFrameTime_; }
    [[nodiscard]] std::uint64_t frameCount() const { return frameCount_; }

private:
    struct Subscriber {
        std::uint64_t id;
        std::shared_ptr<FrameCallback> callback;
    };

    void unsubscribe(std::uint64_t id);

    std::shared_ptr<FrameSource> source_;
    std::vector<Subscriber> subscribers_;
    std::uint64_t nextId_ = 1;
    Milliseconds lastFrameTime_ = 0;
    std::uint64_t frameCount_ = 0;
    bool delivering_ = false;
};

}  // namespace platform
