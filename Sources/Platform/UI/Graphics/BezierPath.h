#pragma once

#include <QPainterPath>

#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

enum class RectCorner : unsigned {
    TopLeft = 1u << 0,
    TopRight = 1u << 1,
    BottomLeft = 1u << 2,
    BottomRight = 1u << 3,
    All = 0xF,
};
constexpr RectCorner operator|(RectCorner a, RectCorner b)
{
    return static_cast<RectCorner>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasCorner(RectCorner set, RectCorner corner)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(corner)) != 0;
}

// A vector path in a view's own coordinates, used as a view's mask.
class BezierPath {
public:
    BezierPath() = default;

    [[nodiscard]] static BezierPath rect(const Rect& rect);
    // A rectangle whose chosen corners are rounded with `radius`.
    [[nodiscard]] static BezierPath roundedRect(const Rect& rect, RectCorner corners, double radius);

    [[nodiscard]] bool isEmpty() const { return path_.isEmpty(); }
    [[nodiscard]] bool contains(Point point) const;
    [[nodiscard]] const QPainterPath& painterPath() const { return path_; }

private:
    QPainterPath path_;
};

}  // namespace platform
