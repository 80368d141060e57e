#pragma once

namespace platform {

// Whether a change of screens or of a view's state is shown as an animation.
enum class Animated { No, Yes };

[[nodiscard]] constexpr bool isAnimated(Animated animated)
{
    return animated == Animated::Yes;
}

}  // namespace platform
