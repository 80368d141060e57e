/*
 * Plain value types for positions, sizes, rectangles, insets and affine transforms, with the
 * arithmetic that layout and drawing need. Operations return new values and leave their operands
 * alone. Rectangles may carry negative sides: the min and max accessors put the edges in order,
 * and the containment, intersection and bounding box calculations build on those instead of the
 * raw origin. Transforms treat points as row vectors, so combining them reads from left to right
 * in the order they are applied.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

// Lengths are in points, the device-independent unit of the screen (see Screen).

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    Point operator*(double factor) const { return {x * factor, y * factor}; }
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin_, Size size_) : origin(origin_), size(size_) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    friend bool operator==(const Rect&, const Rect&) = default;

    [[nodiscard]] double x() const { return origin.x; }
    [[nodiscard]] double y() const { return origin.y; }
    [[nodiscard]] double width() const { return size.width; }
    [[nodiscard]] double height() const { return size.height; }
    // With x 10 and width -4 the edges are 6 and 10, whereas x() and width() still answer 10 and
    // -4.
    [[nodiscard]] double minX() const { return std::min(origin.x, origin.x + size.width); }
    [[nodiscard]] double maxX() const { return std::max(origin.x, origin.x + size.width); }
    [[nodiscard]] double minY() const { return std::min(origin.y, origin.y + size.height); }
    [[nodiscard]] double maxY() const { return std::max(origin.y, origin.y + size.height); }
    [[nodiscard]] double midX() const { return origin.x + size.width / 2; }
    [[nodiscard]] double midY() const { return origin.y + size.height / 2; }
    [[nodiscard]] Point center() const { return {midX(), midY()}; }
    // A negative side counts as empty too, not just a zero one.
    [[nodiscard]] bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    [[nodiscard]] bool contains(Point point) const
    {
        // The left and top edges belong to the rectangle, the right and bottom ones do not, so a
        // point on the border between two adjacent rectangles lies in just one of them.
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }
    [[nodiscard]] Rect insetBy(double dx, double dy) const
    {
        // The result is not clamped: insetting a width of 15 by 10 leaves -5, which isEmpty
        // reports. Negative insets enlarge the rectangle.
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    [[nodiscard]] Rect offsetBy(double dx, double dy) const
    {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    [[nodiscard]] Rect intersection(const Rect& other) const
    {
        const double left = std::max(minX(), other.minX());
        const double top = std::max(minY(), other.minY());
        const double right = std::min(maxX(), other.maxX());
        const double bottom = std::min(maxY(), other.maxY());
        // Rectangles that merely touch share no area. The answer is then the zero rectangle at (0,
        // 0), so its origin says nothing about where they met.
        if (right <= left || bottom <= top) return {};
        return {left, top, right - left, bottom - top};
    }
    [[nodiscard]] bool intersects(const Rect& other) const { return !intersection(other).isEmpty(); }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// A 2D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform {
    // The defaults form the identity, which identity() and isIdentity() rely on.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    [[nodiscard]] static AffineTransform identity() { return {}; }
    [[nodiscard]] static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    [[nodiscard]] static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    [[nodiscard]] static AffineTransform rotation(double radians)
    {
        const double cosine = std::cos(radians);
        const double sine = std::sin(radians);
        // A quarter turn takes (1, 0) to (0, 1). As y grows downwards, positive angles turn
        // clockwise on screen.
        return {cosine, sine, -sine, cosine, 0, 0};
    }

    // The comparison is exact, so a transform that rounding has moved slightly off, such as a
    // rotation by a full turn, may not count as the identity.
    [[nodiscard]] bool isIdentity() const { return *this == AffineTransform{}; }

    // This transform followed by `next`.
    [[nodiscard]] AffineTransform concatenating(const AffineTransform& next) const
    {
        // The order matters: scaling by 2 and then moving by 10 takes x = 1 to 12, while moving
        // first and then scaling takes it to 22.
        return {a * next.a + b * next.c,
                a * next.b + b * next.d,
                c * next.a + d * next.c,
                c * next.b + d * next.d,
                tx * next.a + ty * next.c + next.tx,
                tx * next.b + ty * next.d + next.ty};
    }
    [[nodiscard]] AffineTransform translatedBy(double x, double y) const
    {
        // The new step goes in front, so it acts in the coordinates before this transform: a scale
        // of 2 translated by 10 gets a tx of 20. scaledBy and rotatedBy work the same way.
        return translation(x, y).concatenating(*this);
    }
    [[nodiscard]] AffineTransform scaledBy(double sx, double sy) const { return scale(sx, sy).concatenating(*this); }
    [[nodiscard]] AffineTransform rotatedBy(double radians) const { return rotation(radians).concatenating(*this); }

    [[nodiscard]] double determinant() const { return a * d - b * c; }
    [[nodiscard]] AffineTransform inverted() const
    {
        const double det = determinant();
        // A transform that flattens the plane, such as a scale with a zero factor, has no inverse
        // and is returned unchanged. Callers that must tell the difference can look at
        // determinant().
        if (std::abs(det) < 1e-12) return *this;
        // For a scale of 2 with tx 10 the determinant is 4, which gives a factor of 0.5 and a tx
        // of -5, so x = 12 goes back to 1.
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    [[nodiscard]] Point apply(Point point) const
    {
        return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
    }
    // The smallest upright rectangle holding `rect` once transformed.
    [[nodiscard]] Rect applyToBoundingBox(const Rect& rect) const
    {
        // All four corners are needed, because after a rotation or skew any of them can be the
        // outermost. A 10 by 20 rectangle at (0, 0) turned by a quarter spans x from -20 to 0 and
        // y from 0 to 10.
        const Point corners[] = {apply({rect.minX(), rect.minY()}), apply({rect.maxX(), rect.minY()}),
                                 apply({rect.minX(), rect.maxY()}), apply({rect.maxX(), rect.maxY()})};
        // Starting from a real corner instead of zero keeps the origin out of the box when the
        // rectangle lies elsewhere.
        double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (const Point& corner : corners) {
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
            top = std::min(top, corner.y);
            bottom = std::max(bottom, corner.y);
        }
        return {left, top, right - left, bottom - top};
    }
};

}  // namespace platform
