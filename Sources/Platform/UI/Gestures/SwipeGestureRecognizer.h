#pragma once

#include <cstdint>

#include "Platform/UI/Core/GestureRecognizer.h"

namespace platform {

// A set of swipe directions (flags), or one recognised direction.
enum class SwipeDirection : std::uint8_t { None = 0, Right = 1, Left = 2, Up = 4, Down = 8 };

[[nodiscard]] constexpr SwipeDirection operator|(SwipeDirection a, SwipeDirection b)
{
    return static_cast<SwipeDirection>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr SwipeDirection operator&(SwipeDirection a, SwipeDirection b)
{
    return static_cast<SwipeDirection>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr bool contains(SwipeDirection set, SwipeDirection direction)
{
    return direction != SwipeDirection::None && (set & direction) == direction;
}

// "left", "right", "up" or "down" for a single direction, "none" otherwise.
[[nodiscard]] constexpr const char* swipeDirectionName(SwipeDirection direction)
{
    switch (direction) {
        case SwipeDirection::Left:
            return "left";
        case SwipeDirection::Right:
            return "right";
        case SwipeDirection::Up:
            return "up";
        case SwipeDirection::Down:
            return "down";
        default:
            return "none";
    }
}

// Recognises a quick stroke: the touch travels at least kMinimumDistance points, mostly
// along one axis, in one of the allowed directions, within kMaximumDuration of touching
// down. It fails as soon as the stroke heads in a direction that is not allowed or takes
// too long.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 50;
    static constexpr double kDirectionDecisionDistance = 10;
    static constexpr Milliseconds kMaximumDuration = 500;

    explicit SwipeGestureRecognizer(SwipeDirection allowed = SwipeDirection::Right) : allowed_(allowed) {}

    [[nodiscard]] SwipeDirection allowedDirections() const { return allowed_; }
    void setAllowedDirections(SwipeDirection allowed) { allowed_ = allowed; }
    // The direction of the recognised swipe; None until one was recognised.
    [[nodiscard]] SwipeDirection direction() const { return direction_; }

    // A swipe of `direction` that a key stands for. When a touch could reach `view`
    // (View::isReachableByTouch), the first enabled swipe recogniser of the view or its
    // ancestors (innermost first, the order a touch offers them) that allows `direction`
    // recognises it at once and runs its action. Answers whether one did.
    static bool performSwipe(View& view, SwipeDirection direction);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    void reset() override;

private:
    void evaluate(const Touch& touch);

    SwipeDirection allowed_;
    SwipeDirection direction_ = SwipeDirection::None;
    Point start_;
    Milliseconds startTime_ = 0;
};

}  // namespace platform
