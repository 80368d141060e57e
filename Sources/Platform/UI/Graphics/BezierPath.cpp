#include "Platform/UI/Graphics/BezierPath.h"

#include <algorithm>

namespace platform {

BezierPath BezierPath::rect(const Rect& rect)
{
    BezierPath path;
    path.path_.addRect(rect.x(), rect.y(), rect.width(), rect.height());
    return path;
}

BezierPath BezierPath::roundedRect(const Rect& rect, RectCorner corners, double radius)
{
    BezierPath result;
    QPainterPath& path = result.path_;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    auto cornerRadius = [&](RectCorner corner) { return hasCorner(corners, corner) ? r : 0.0; };
    const double tl = cornerRadius(RectCorner::TopLeft), tr = cornerRadius(RectCorner::TopRight);
    const double bl = cornerRadius(RectCorner::BottomLeft), br = cornerRadius(RectCorner::BottomRight);
    const double left = rect.minX(), right = rect.maxX(), top = rect.minY(), bottom = rect.maxY();

    path.moveTo(left + tl, top);
    path.lineTo(right - tr, top);
    if (tr > 0) path.arcTo(right - 2 * tr, top, 2 * tr, 2 * tr, 90, -90);
    path.lineTo(right, bottom - br);
    if (br > 0) path.arcTo(right - 2 * br, bottom - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(left + bl, bottom);
    if (bl > 0) path.arcTo(left, bottom - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(left, top + tl);
    if (tl > 0) path.arcTo(left, top, 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return result;
}

bool BezierPath::contains(Point point) const { return path_.contains(QPointF(point.x, point.y)); }

}  // namespace platform
