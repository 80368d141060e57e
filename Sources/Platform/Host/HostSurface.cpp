/*
 * Maps between window points, logical pixels and device pixels, and paints the part of a frame
 * that changed. The constructor fixes where the device sits, and the conversions start from that
 * rectangle. A frame calls `takeDamage` for the region to repaint, then `paint` with it; damage
 * returned by `paint` has to go into a later frame. Regions to repaint are rounded outward so no
 * stale edge stays, while areas counted as covered are rounded inward so no gap is left unpainted.
 */
#include "Platform/Host/HostSurface.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

namespace {

const QColor kLetterboxColor(0x16, 0x16, 0x18);
// Around each damaged rectangle, for anti-aliased edges and text that reach a pixel
// beyond the geometry they belong to.
constexpr double kGuardDevicePixels = 1;
// Window points added around what a region shows, against rounding.
constexpr double kAreaSlack = 1e-3;

}  // namespace

HostSurface::HostSurface(QSize size, double devicePixelRatio) : size_(size), devicePixelRatio_(devicePixelRatio)
{
    const Size device = Screen::main().device().size;
    // The smaller ratio lets both sides fit. A 400 by 800 device on a 600 by 800 surface gets
    // min(1.5, 1) = 1, so it is 400 wide with its corner at x = 100.
    const double fit = std::min(size.width() / device.width, size.height() / device.height);
    const double shownWidth = device.width * fit;
    const double shownHeight = device.height * fit;
    // The corner on a whole device pixel keeps every edge the art puts on one there too.
    const auto snapped = [this](double logical) { return std::floor(logical * devicePixelRatio_) / devicePixelRatio_; };
    deviceRect_ = {snapped((size.width() - shownWidth) / 2), snapped((size.height() - shownHeight) / 2), shownWidth,
                   shownHeight};
}

double HostSurface::scale() const
{
    const double deviceWidth = Screen::main().device().size.width;
    return deviceWidth > 0 ? deviceRect_.width() / deviceWidth : 1;
}

QRect HostSurface::innerPixels(const QRectF& logical) const
{
    const double ratio = devicePixelRatio_;
    // Rounds inward twice, to device pixels and then to logical ones: at ratio 1.5 a left edge of
    // 10.2 becomes 15.3, then 16, then 10.67, then 11. The 1e-6 stops a tiny floating-point error
    // from costing a whole pixel.
    const int left = static_cast<int>(std::ceil(std::ceil(logical.left() * ratio - 1e-6) / ratio - 1e-6));
    const int top = static_cast<int>(std::ceil(std::ceil(logical.top() * ratio - 1e-6) / ratio - 1e-6));
    const int right = static_cast<int>(std::floor(std::floor(logical.right() * ratio + 1e-6) / ratio + 1e-6));
    const int bottom = static_cast<int>(std::floor(std::floor(logical.bottom() * ratio + 1e-6) / ratio + 1e-6));
    if (right <= left || bottom <= top) return {};
    // QRect's second corner is inclusive, hence the minus one.
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

QRectF HostSurface::shownRect(const Window& window, const Rect& rect) const
{
    if (rect.isEmpty()) return {};
    const double factor = scale();
    const Point origin = window.bounds().origin;
    return {deviceRect_.x() + (rect.minX() - origin.x) * factor, deviceRect_.y() + (rect.minY() - origin.y) * factor,
            (rect.maxX() - rect.minX()) * factor, (rect.maxY() - rect.minY()) * factor};
}

QRegion HostSurface::regionShowing(const Window& window, const Damage& damage) const
{
    const double factor = scale();
    const Point origin = window.bounds().origin;
    const QRect surface(QPoint(0, 0), size_);
    const double ratio = devicePixelRatio_;
    QRegion region;
    for (const Rect& rect : damage.rects()) {
        // In device pixels, outward, then back to the whole logical pixels that hold them.
        const double left = (deviceRect_.x() + (rect.minX() - origin.x) * factor) * ratio - kGuardDevicePixels;
        const double top = (deviceRect_.y() + (rect.minY() - origin.y) * factor) * ratio - kGuardDevicePixels;
        const double right = (deviceRect_.x() + (rect.maxX() - origin.x) * factor) * ratio + kGuardDevicePixels;
        const double bottom = (deviceRect_.y() + (rect.maxY() - origin.y) * factor) * ratio + kGuardDevicePixels;
        // At ratio 1.5, damage from 10 to 20 is 15 to 30 in device pixels, 14 to 31 with the
        // guard, and so covers logical pixels from 9 up to 21.
        const int x0 = static_cast<int>(std::floor(std::floor(left) / ratio));
        const int y0 = static_cast<int>(std::floor(std::floor(top) / ratio));
        const int x1 = static_cast<int>(std::ceil(std::ceil(right) / ratio));
        const int y1 = static_cast<int>(std::ceil(std::ceil(bottom) / ratio));
        const QRect logical = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)).intersected(surface);
        if (!logical.isEmpty()) region += logical;
    }
    return region;
}

Damage HostSurface::areaShownBy(const Window& window, const QRegion& region) const
{
    const double factor = scale();
    const Point origin = window.bounds().origin;
    Damage area;
    if (factor <= 0) return area;
    for (const QRect& rect : region) {
        // Inverts the mapping of `regionShowing`: with the device at x = 100 and a scale of 2,
        // pixel 110 is 5 points from the window's origin.
        const double left = (rect.x() - deviceRect_.x()) / factor + origin.x - kAreaSlack;
        const double top = (rect.y() - deviceRect_.y()) / factor + origin.y - kAreaSlack;
        const double right = (rect.x() + rect.width() - deviceRect_.x()) / factor + origin.x + kAreaSlack;
        const double bottom = (rect.y() + rect.height() - deviceRect_.y()) / factor + origin.y + kAreaSlack;
        // Clipping to the bounds drops the points that would lie in the letterbox.
        area.add(Rect(left, top, right - left, bottom - top).intersection(window.bounds()));
    }
    return area;
}

QRegion HostSurface::takeDamage(Window& window) const
{
    // Layout can move views and so add damage; it must run before the damage is taken.
    window.layoutIfNeeded();
    return regionShowing(window, window.takeDamage());
}

QRegion HostSurface::paint(QPainter& painter, Window* window, const QRegion& region) const
{
    // Returning here leaves the window's damage untaken, so it is still there for a later frame.
    if (region.isEmpty()) return {};
    QRegion late;
    painter.save();
    painter.setClipRegion(region);
    // Each layer only where no opaque one goes over it: the letterbox around the device,
    // black behind the tree, the tree.
    const QRegion letterbox = region - innerPixels(deviceRect_);
    // Pixels that the device covers only in part count as letterbox too, so its fractional edges
    // blend over this colour.
    for (const QRect& rect : letterbox) painter.fillRect(rect, kLetterboxColor);
    if (window) {
        // New damage inside `region` is drawn by this very pass; only the rest is handed back.
        late = takeDamage(*window) - region;
        painter.setClipRect(deviceRect_, Qt::IntersectClip);
        const QRegion behind =
            QRegion(deviceRect_.toAlignedRect()) - innerPixels(shownRect(*window, Renderer::opaqueArea(*window)));
        // These rectangles are logical pixels, so they are filled before the painter moves to
        // window points.
        for (const QRect& rect : behind& region) painter.fillRect(rect, Qt::black);
        painter.translate(deviceRect_.topLeft());
        const double factor = scale();
        painter.scale(factor, factor);
        QtGraphicsContext context(painter);
        Renderer::renderWindow(*window, context, areaShownBy(*window, region));
    }
    painter.restore();
    return late;
}

}  // namespace platform
