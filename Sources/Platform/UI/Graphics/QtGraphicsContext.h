#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <functional>
#include <vector>

#include "Platform/UI/Graphics/GraphicsContext.h"

namespace platform {

class Window;

// The drawing context on a QPainter: Qt's raster engine behind `GraphicsContext`. The
// renderer, the host and tests make one around the painter of the image or window they
// paint. Outside a frame's bands (`PaintPhase`) it prepares what it draws as it goes (an
// image's raster); in a band it only reads what was prepared.
class QtGraphicsContext final : public GraphicsContext {
public:
    // Draws with `painter`, which must be active and outlive this context; the painter's
    // own state is the starting state.
    explicit QtGraphicsContext(QPainter& painter);

    [[nodiscard]] QPainter& painter() const { return painter_; }

    // Paints the part of the target inside the clip in `count` horizontal bands at once,
    // each on a thread of Qt's global pool while the calling thread waits: `paint` gets a
    // context per band with this one's transform, clip, alpha and render hints, limited to
    // the band's device rows, and is marked as painting (`PaintPhase`), so it may only read
    // what was prepared. With one band, or a target that is not an image, it paints on
    // this context, on one pool thread. Once bands were painted, the pool's threads no
    // longer expire: each keeps its own glyph caches warm for the frames that follow. Contract: the calling thread is
    // no pool thread and `count` is at least 1.
    using BandPainter = std::function<void(QtGraphicsContext& band)>;
    void paintInBands(int count, const BandPainter& paint);
    // Runs `work` on a thread of the global pool while the calling thread waits: Qt's
    // raster engine then keeps its fills and scaling on that one thread instead of cutting
    // them up for the pool. Contract: the calling thread is no pool thread.
    static void runOnPoolThread(const std::function<void()>& work);
    // The device pixels inside the clip (the whole target when nothing clips).
    [[nodiscard]] QRect deviceClipBounds() const;
    // Where this context's device pixel (0, 0) lies on the whole target that a frame was
    // prepared for: a band's or a group's image starts further in.
    [[nodiscard]] QPoint deviceOrigin() const { return deviceOrigin_; }
    void setDeviceOrigin(QPoint origin) { deviceOrigin_ = origin; }
    // Intersects the clip with `region`, in device pixels of the whole target.
    void clipToDeviceRegion(const QRegion& region);

    // Runs the window's layout pass, then draws it (`Renderer::renderWindow`) into a new
    // transparent image of its size in points times `pixelRatio`.
    [[nodiscard]] static QImage renderToImage(Window& window, double pixelRatio);

    void save() override;
    void restore() override;
    void translate(double x, double y) override;
    void scale(double sx, double sy) override;
    void rotate(double radians) override;
    void concatenate(const AffineTransform& transform) override;
    [[nodiscard]] AffineTransform deviceTransform() const override;
    void clipToRect(const Rect& rect) override;
    void clipToPath(const BezierPath& path) override;
    [[nodiscard]] std::optional<Rect> clipBoundingBox() const override;
    void setFillColor(const Color& color) override;
    void setStrokeColor(const Color& color) override;
    void setLineWidth(double width) override;
    void setLineJoin(LineJoin join) override;
    void setLineCap(LineCap cap) override;
    void setTextDrawingMode(TextDrawingMode mode) override;
    void setAlpha(double alpha) override;
    [[nodiscard]] double alpha() const override;
    void fillRect(const Rect& rect) override;
    void fillPath(const BezierPath& path) override;
    void strokePath(const BezierPath& path) override;
    void fillLinearGradient(const BezierPath& path, Point start, Point end,
                            const std::vector<GradientStop>& stops) override;
    void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint) override;
    void showText(std::string_view text, const Font& font, const Rect& rect, TextAlignment alignment) override;
    void showTextLines(const TextLines& lines, Point origin) override;
    void drawBitmap(const Bitmap& bitmap, const Rect& rect) override;
    void drawBitmapOnDevicePixels(const Bitmap& bitmap, int x, int y) override;

    // The pen that strokes with the current stroke colour, width, join and cap.
    [[nodiscard]] QPen strokePen() const;
    [[nodiscard]] const Color& fillColor() const { return state_.fill; }
    [[nodiscard]] TextDrawingMode textDrawingMode() const { return state_.textMode; }

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double lineWidth = 1;
        LineJoin join = LineJoin::Miter;
        LineCap cap = LineCap::Butt;
        TextDrawingMode textMode = TextDrawingMode::Fill;
    };

    QPainter& painter_;
    State state_;
    QPoint deviceOrigin_;
    std::vector<State> saved_;
};

}  // namespace platform
