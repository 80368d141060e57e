#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

// Conversions from the view layer's value types to Qt's, for drawing code.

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

}  // namespace platform
