#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include "Platform/UI/Graphics/BezierPath.h"
#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

// Conversions from the view layer's value types to Qt's, for drawing code on the Qt side
// (the platform's .cpp files and the host). No header above the platform includes this.

struct BezierPath::Outline {
    QPainterPath path;
};

[[nodiscard]] inline const QPainterPath& toQPainterPath(const BezierPath& path)
{
    return path.outline().path;
}

// The Qt font with its pixel size set to the size in points (painters draw in points).
[[nodiscard]] QFont toQFont(const Font& font);

[[nodiscard]] inline QColor toQColor(const Color& color)
{
    auto unit = [](double value) { return value < 0 ? 0.0 : (value > 1 ? 1.0 : value); };
    return QColor::fromRgbF(static_cast<float>(unit(color.red)), static_cast<float>(unit(color.green)),
                            static_cast<float>(unit(color.blue)), static_cast<float>(unit(color.alpha)));
}

[[nodiscard]] inline QPointF toQPointF(Point point)
{
    return {point.x, point.y};
}

[[nodiscard]] inline QRectF toQRectF(const Rect& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

[[nodiscard]] inline Rect toRect(const QRectF& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

[[nodiscard]] inline QTransform toQTransform(const AffineTransform& t)
{
    return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

[[nodiscard]] inline AffineTransform toAffineTransform(const QTransform& t)
{
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

}  // namespace platform
