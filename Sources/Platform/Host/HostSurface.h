#pragma once

#include <QRectF>
#include <QRegion>
#include <QSize>

#include "Platform/UI/Core/Damage.h"
#include "Platform/UI/Graphics/Geometry.h"

class QPainter;

namespace platform {

class Window;

// The host window's surface as it shows the device of `Screen::main()`: scaled to fit with
// its aspect kept, letterboxed, its corner on a whole device pixel. It paints the frames:
// a frame repaints only the region that shows the window's damage, and the host window
// and the frame benchmarks paint through the same two steps (`takeDamage`, `paint`).
class HostSurface {
public:
    // A surface of `size` logical pixels with `devicePixelRatio` device pixels to each.
    HostSurface(QSize size, double devicePixelRatio);

    // Where the device is drawn, in logical pixels.
    [[nodiscard]] QRectF deviceRect() const { return deviceRect_; }
    // Logical pixels per point of the device.
    [[nodiscard]] double scale() const;

    // The region of the surface, in logical pixels, that shows `damage` (window points of
    // `window`): rounded outward to whole device pixels, with one device pixel more around
    // for the anti-aliased edges of what is drawn there.
    [[nodiscard]] QRegion regionShowing(const Window& window, const Damage& damage) const;
    // The window points that `region` (logical pixels) shows, rounded outward.
    [[nodiscard]] Damage areaShownBy(const Window& window, const QRegion& region) const;

    // Runs `window`'s layout pass and answers the region that shows its damage: what the
    // next `paint` must repaint.
    [[nodiscard]] QRegion takeDamage(Window& window) const;
    // Paints `region` of the surface (logical pixels): the letterbox around the device,
    // black behind the tree, and the parts of `window`'s tree in it (none when `window` is
    // null). Nothing outside `region` is touched. Answers the region of damage that came
    // up meanwhile outside `region`, which a later frame must repaint.
    QRegion paint(QPainter& painter, Window* window, const QRegion& region) const;

private:
    // The whole logical pixels inside `logical` (what is drawn there covers them fully at
    // any device pixel ratio).
    [[nodiscard]] QRect innerPixels(const QRectF& logical) const;
    // `rect` in `window`'s points as logical pixels of the surface.
    [[nodiscard]] QRectF shownRect(const Window& window, const Rect& rect) const;

    QSize size_;
    double devicePixelRatio_;
    QRectF deviceRect_;
};

}  // namespace platform
