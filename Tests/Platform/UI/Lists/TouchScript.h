#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Core/Touch.h"
#include "Platform/UI/Core/Window.h"

// Sends whole touch sequences to a window through its real touch dispatch, letting
// virtual time pass between the touches.
class TouchScript {
public:
    TouchScript(platform::Window& window, platform::VirtualMainQueue& queue) : window_(window), queue_(queue) {}

    void tap(platform::Point point)
    {
        send(platform::TouchPhase::Began, point);
        queue_.advance(50);
        send(platform::TouchPhase::Ended, point);
        ++touchId_;
    }

    // Moves from `from` to `to` in `steps` equal moves spread over `duration`, then
    // holds still for `hold` before lifting (a hold of 0 lifts at full speed: a flick).
    void drag(platform::Point from, platform::Point to, int steps, platform::Milliseconds duration,
              platform::Milliseconds hold = 0)
    {
        send(platform::TouchPhase::Began, from);
        for (int step = 1; step <= steps; ++step) {
            queue_.advance(duration / steps);
            send(platform::TouchPhase::Moved, from + (to - from) * (static_cast<double>(step) / steps));
        }
        if (hold > 0) {
            queue_.advance(hold);
            send(platform::TouchPhase::Moved, to);
        }
        send(platform::TouchPhase::Ended, to);
        ++touchId_;
    }

private:
    void send(platform::TouchPhase phase, platform::Point point)
    {
        window_.sendTouch({.id = touchId_, .phase = phase, .locationInWindow = point, .timestamp = queue_.now()});
    }

    platform::Window& window_;
    platform::VirtualMainQueue& queue_;
    std::uint64_t touchId_ = 1;
};
