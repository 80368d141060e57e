#pragma once

#include <cstdint>

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger (or the mouse) on the screen. Locations are in window points.
struct Touch {
    std::uint64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point locationInWindow;
    Milliseconds timestamp = 0;  // monotonic clock of the main queue
};

}  // namespace platform
