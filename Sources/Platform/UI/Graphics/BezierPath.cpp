/*
 * Builds and queries vector outlines by forwarding to a QPainterPath held in a shared Outline.
 * Copying a path copies just the pointer; the editing methods reach the outline through
 * mutableOutline, which clones it first when another path still shares it, while the queries read
 * outline_ directly. The code relies on outline_ never being null, which the constructors and the
 * move operations maintain.
 */
#include "Platform/UI/Graphics/BezierPath.h"

#include <algorithm>

#include "Platform/UI/Graphics/QtGeometry.h"

namespace platform {

BezierPath::BezierPath() : outline_(std::make_shared<Outline>()) {}
BezierPath::~BezierPath() = default;
BezierPath::BezierPath(const BezierPath&) = default;
BezierPath& BezierPath::operator=(const BezierPath&) = default;
// A moved-from path is left empty, not without an outline.
BezierPath::BezierPath(BezierPath&& other) noexcept : outline_(std::move(other.outline_))
{
    other.outline_ = std::make_shared<Outline>();
}
BezierPath& BezierPath::operator=(BezierPath&& other) noexcept
{
    // Without this test, moving a path onto itself would end with the fresh empty outline and lose
    // its contents.
    if (this != &other) {
        outline_ = std::move(other.outline_);
        other.outline_ = std::make_shared<Outline>();
    }
    return *this;
}

BezierPath::Outline& BezierPath::mutableOutline()
{
    // After b = a, the first edit of b finds a count of 2 and clones, so a keeps its shape; a
    // second edit of b finds 1 and writes in place.
    if (outline_.use_count() > 1) outline_ = std::make_shared<Outline>(*outline_);
    return *outline_;
}

BezierPath BezierPath::rect(const Rect& rect)
{
    BezierPath path;
    path.mutableOutline().path.addRect(rect.x(), rect.y(), rect.width(), rect.height());
    return path;
}

BezierPath BezierPath::roundedRect(const Rect& rect, double radius)
{
    BezierPath result;
    QPainterPath& path = result.mutableOutline().path;
    // A 100 by 40 rectangle asked for radius 30 gets 20, and a negative radius gives square
    // corners.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r > 0) {
        path.addRoundedRect(toQRectF(rect), r, r);
    } else {
        path.addRect(toQRectF(rect));
    }
    return result;
}

BezierPath BezierPath::roundedRect(const Rect& rect, RectCorner corners, double radius)
{
    BezierPath result;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    auto cornerRadius = [&](RectCorner corner) { return hasCorner(corners, corner) ? r : 0.0; };
    const double tl = cornerRadius(RectCorner::TopLeft), tr = cornerRadius(RectCorner::TopRight);
    const double bl = cornerRadius(RectCorner::BottomLeft), br = cornerRadius(RectCorner::BottomRight);
    const double left = rect.minX(), right = rect.maxX(), top = rect.minY(), bottom = rect.maxY();

    // The outline runs clockwise on screen from the end of the top-left corner. A square corner
    // has radius 0, so its two edges meet in the corner point and no arc is added.
    result.moveTo({left + tl, top});
    result.lineTo({right - tr, top});
    // The arc's box is twice the radius wide and high. For a 100 by 50 rectangle at (0, 0) with
    // radius 10 it is (80, 0, 20, 20), and the arc goes from (90, 0) to (100, 10), exactly where
    // the next edge starts.
    if (tr > 0) result.arcTo({right - 2 * tr, top, 2 * tr, 2 * tr}, 90, -90);
    result.lineTo({right, bottom - br});
    if (br > 0) result.arcTo({right - 2 * br, bottom - 2 * br, 2 * br, 2 * br}, 0, -90);
    result.lineTo({left + bl, bottom});
    if (bl > 0) result.arcTo({left, bottom - 2 * bl, 2 * bl, 2 * bl}, 270, -90);
    result.lineTo({left, top + tl});
    if (tl > 0) result.arcTo({left, top, 2 * tl, 2 * tl}, 180, -90);
    result.closeSubpath();
    return result;
}

void BezierPath::moveTo(Point point)
{
    mutableOutline().path.moveTo(toQPointF(point));
}

void BezierPath::lineTo(Point point)
{
    mutableOutline().path.lineTo(toQPointF(point));
}

void BezierPath::curveTo(Point control1, Point control2, Point end)
{
    mutableOutline().path.cubicTo(toQPointF(control1), toQPointF(control2), toQPointF(end));
}

void BezierPath::arcTo(const Rect& rect, double startDegrees, double sweepDegrees)
{
    mutableOutline().path.arcTo(toQRectF(rect), startDegrees, sweepDegrees);
}

void BezierPath::closeSubpath()
{
    mutableOutline().path.closeSubpath();
}

void BezierPath::append(const BezierPath& other)
{
    // The other path's fill rule is not taken over; this path's rule decides where the two
    // overlap.
    mutableOutline().path.addPath(other.outline_->path);
}

void BezierPath::setFillRule(FillRule rule)
{
    mutableOutline().path.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
}

FillRule BezierPath::fillRule() const
{
    return outline_->path.fillRule() == Qt::OddEvenFill ? FillRule::EvenOdd : FillRule::NonZero;
}

bool BezierPath::isEmpty() const
{
    // Qt also counts a path with nothing but a starting point from moveTo as empty.
    return outline_->path.isEmpty();
}

bool BezierPath::contains(Point point) const
{
    return outline_->path.contains(toQPointF(point));
}

Rect BezierPath::boundingBox() const
{
    // This bounds the curves themselves, not their control points, which may lie further out.
    return toRect(outline_->path.boundingRect());
}

BezierPath BezierPath::intersected(const BezierPath& other) const
{
    BezierPath result;
    // Neither source path changes. Qt may turn curves into short line segments in the result.
    result.mutableOutline().path = outline_->path.intersected(other.outline_->path);
    return result;
}

}  // namespace platform
