#pragma once

#include <memory>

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

// How a path's inside is decided where its subpaths overlap. New paths fill even-odd.
enum class FillRule { NonZero, EvenOdd };

// A vector path in a view's own coordinates, for masks and for drawing through a
// `GraphicsContext`. A value: copies share their outline until one of them changes.
class BezierPath {
public:
    BezierPath();
    ~BezierPath();
    BezierPath(const BezierPath&);
    BezierPath& operator=(const BezierPath&);
    BezierPath(BezierPath&&) noexcept;
    BezierPath& operator=(BezierPath&&) noexcept;

    [[nodiscard]] static BezierPath rect(const Rect& rect);
    // A rectangle whose chosen corners are rounded with `radius` (circular arcs).
    [[nodiscard]] static BezierPath roundedRect(const Rect& rect, RectCorner corners, double radius);
    // A rectangle with every corner rounded by `radius` (clamped to half the shorter side),
    // as views fill and clip their rounded bounds.
    [[nodiscard]] static BezierPath roundedRect(const Rect& rect, double radius);

    void moveTo(Point point);
    void lineTo(Point point);
    void curveTo(Point control1, Point control2, Point end);
    // An arc of the ellipse inscribed in `rect`, from `startDegrees` sweeping
    // `sweepDegrees` (counter-clockwise positive, 0 at three o'clock), joined by a line
    // from the current point.
    void arcTo(const Rect& rect, double startDegrees, double sweepDegrees);
    void closeSubpath();
    void append(const BezierPath& other);
    void setFillRule(FillRule rule);
    [[nodiscard]] FillRule fillRule() const;

    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] bool contains(Point point) const;
    [[nodiscard]] Rect boundingBox() const;
    // The area inside both paths.
    [[nodiscard]] BezierPath intersected(const BezierPath& other) const;

    // The backend's outline; defined on the drawing side (QtGeometry.h).
    struct Outline;
    [[nodiscard]] const Outline& outline() const { return *outline_; }

private:
    Outline& mutableOutline();

    std::shared_ptr<Outline> outline_;
};

}  // namespace platform
