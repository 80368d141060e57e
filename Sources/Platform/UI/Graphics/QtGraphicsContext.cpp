#include "Platform/UI/Graphics/QtGraphicsContext.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRunnable>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>

#include "Platform/Foundation/Contract.h"
#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/Image.h"
#include "Platform/UI/Graphics/PaintPhase.h"
#include "Platform/UI/Graphics/QtBitmap.h"
#include "Platform/UI/Graphics/QtGeometry.h"
#include "Platform/UI/Graphics/QtTextLines.h"

namespace platform {

namespace {

Qt::PenJoinStyle qtJoin(LineJoin join)
{
    switch (join) {
        case LineJoin::Miter:
            return Qt::MiterJoin;
        case LineJoin::Round:
            return Qt::RoundJoin;
        case LineJoin::Bevel:
            return Qt::BevelJoin;
    }
    // Reached only by a value outside the enum; it falls back to the same join as Miter.
    return Qt::MiterJoin;
}

Qt::PenCapStyle qtCap(LineCap cap)
{
    switch (cap) {
        case LineCap::Butt:
            return Qt::FlatCap;
        case LineCap::Round:
            return Qt::RoundCap;
        case LineCap::Square:
            return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
        case TextAlignment::Left:
            return Qt::AlignLeft;
        case TextAlignment::Center:
            return Qt::AlignHCenter;
        case TextAlignment::Right:
            return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

}  // namespace

QtGraphicsContext::QtGraphicsContext(QPainter& painter) : painter_(painter) {}

QRect QtGraphicsContext::deviceClipBounds() const
{
    const QPaintDevice* device = painter_.device();
    const QRect whole = device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->rect()
                                                              : QRect(0, 0, device->width(), device->height());
    if (!painter_.hasClipping()) return whole;
    return painter_.deviceTransform().mapRect(painter_.clipBoundingRect()).toAlignedRect().intersected(whole);
}

namespace {

// What a pool task takes before it reads anything its caller wrote, and the caller holds
// while it hands tasks out. One for the process, so that a task finds it without reading
// anything the caller wrote; only the main thread hands tasks out.
std::mutex& gate()
{
    static std::mutex mutex;
    return mutex;
}

// Runs tasks on the global pool and waits for them. The hand-off goes through a standard
// mutex and condition variable, not Qt's futex-based primitives, and a task touches
// nothing of its own before it takes the mutex (`gate`), so that the thread sanitizer sees
// that what a task reads was written before it and what it wrote, before the wait ends.
class PoolTasks {
public:
    explicit PoolTasks(QThreadPool& pool) : pool_(pool), lock_(gate()) {}
    PoolTasks(const PoolTasks&) = delete;
    PoolTasks& operator=(const PoolTasks&) = delete;

    void start(std::function<void()> work)
    {
        ++running_;
        pool_.start(new Task(*this, std::move(work)));
    }
    void wait()
    {
        finished_.wait(lock_, [this] { return running_ == 0; });
    }

private:
    class Task final : public QRunnable {
    public:
        Task(PoolTasks& owner, std::function<void()> work) : owner_(owner), work_(std::move(work)) {}
        void run() override
        {
            {
                const std::lock_guard<std::mutex> enter(gate());
            }
            work_();
            work_ = nullptr;
            // Signalled under the mutex: the waiting thread may end the owner once it is free.
            const std::lock_guard<std::mutex> leave(gate());
            --owner_.running_;
            owner_.finished_.notify_one();
        }

    private:
        PoolTasks& owner_;
        std::function<void()> work_;
    };

    QThreadPool& pool_;
    std::condition_variable finished_;
    int running_ = 0;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace

void QtGraphicsContext::runOnPoolThread(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!ZARVISH_EXPECTS(!pool->contains(QThread::currentThread()), "work is handed to the pool from outside it")) {
        work();
        return;
    }
    PoolTasks tasks(*pool);
    tasks.start(work);
    tasks.wait();
}

void QtGraphicsContext::paintInBands(int count, const BandPainter& paint)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!ZARVISH_EXPECTS(count >= 1 && !pool->contains(QThread::currentThread()),
                         "bands are painted from outside the pool, at least one")) {
        return;
    }
    QPaintDevice* device = painter_.device();
    const QRect rows = deviceClipBounds();
    if (rows.isEmpty()) return;
    count = std::min(count, rows.height());
    if (count <= 1 || device->devType() != QInternal::Image) {
        // Qt 6.4's raster engine cuts every blended fill taller than about a hundred device
        // lines into segments for QThreadPool::globalInstance() and waits for them, unless
        // the painting thread is one of that pool's own; a frame makes hundreds of such
        // fills, and each hand-off costs more than it saves. Painted on a pool thread,
        // every fill stays on that thread.
        runOnPoolThread([&] {
            const PaintPhase::Scope painting;
            paint(*this);
        });
        return;
    }

    // A pool thread that expires starts cold again: its glyph caches are its own.
    pool->setExpiryTimeout(-1);
    QImage& target = *static_cast<QImage*>(device);
    // Detaches here, on the calling thread, if anything shares the pixels.
    uchar* bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const int width = target.width();
    const QImage::Format format = target.format();
    const QPainter::RenderHints hints = painter_.renderHints();
    const QPainter::CompositionMode mode = painter_.compositionMode();
    const double opacity = painter_.opacity();
    const QTransform toDevice = painter_.deviceTransform();
    QRegion clip(target.rect());
    if (painter_.hasClipping()) {
        const QPainterPath deviceClip = toDevice.map(painter_.clipPath());
        clip = QRegion(deviceClip.toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    PoolTasks tasks(*pool);
    for (int band = 0; band < count; ++band) {
        const int top = rows.top() + rows.height() * band / count;
        const int bottom = rows.top() + rows.height() * (band + 1) / count;
        tasks.start([&, top, bottom] {
            QImage image(bits + bytesPerLine * top, width, bottom - top, bytesPerLine, format);
            QPainter bandPainter(&image);
            bandPainter.setRenderHints(hints);
            bandPainter.setCompositionMode(mode);
            bandPainter.setClipRegion((clip & QRect(0, top, width, bottom - top)).translated(0, -top));
            bandPainter.setWorldTransform(toDevice * QTransform::fromTranslate(0, -top));
            bandPainter.setOpacity(opacity);
            QtGraphicsContext context(bandPainter);
            context.state_ = state_;
            context.deviceOrigin_ = deviceOrigin_ + QPoint(0, top);
            const PaintPhase::Scope painting;
            paint(context);
        });
    }
    tasks.wait();
}

void QtGraphicsContext::clipToDeviceRegion(const QRegion& region)
{
    // Set through a world transform that puts logical on device pixels (a high-resolution
    // target adds a scale of its own), so that Qt keeps the region exact.
    const QTransform world = painter_.worldTransform();
    const QTransform deviceExtra = world.inverted() * painter_.deviceTransform();
    painter_.setWorldTransform(deviceExtra.inverted());
    painter_.setClipRegion(region.translated(-deviceOrigin_), Qt::IntersectClip);
    painter_.setWorldTransform(world);
}

void QtGraphicsContext::save()
{
    painter_.save();
    saved_.push_back(state_);
}

void QtGraphicsContext::restore()
{
    // An unmatched restore is ignored, so it cannot pop a state that the painter's owner saved
    // before handing it over.
    if (saved_.empty()) return;
    painter_.restore();
    state_ = saved_.back();
    saved_.pop_back();
}

void QtGraphicsContext::translate(double x, double y)
{
    painter_.translate(x, y);
}

void QtGraphicsContext::scale(double sx, double sy)
{
    painter_.scale(sx, sy);
}

void QtGraphicsContext::rotate(double radians)
{
    // Qt takes degrees: pi / 2 becomes 90.
    painter_.rotate(radians * 180 / std::numbers::pi);
}

void QtGraphicsContext::concatenate(const AffineTransform& transform)
{
    // `true` combines with the current matrix; without it the view's own placement would be
    // replaced.
    painter_.setTransform(toQTransform(transform), true);
}

AffineTransform QtGraphicsContext::deviceTransform() const
{
    // Unlike `QPainter::transform`, this includes the device pixel ratio, which `Image::draw`
    // needs to size its rasters.
    return toAffineTransform(painter_.deviceTransform());
}

void QtGraphicsContext::clipToRect(const Rect& rect)
{
    // Qt's default operation replaces the clip, which would let content escape an outer one.
    painter_.setClipRect(toQRectF(rect), Qt::IntersectClip);
}

void QtGraphicsContext::clipToPath(const BezierPath& path)
{
    painter_.setClipPath(toQPainterPath(path), Qt::IntersectClip);
}

std::optional<Rect> QtGraphicsContext::clipBoundingBox() const
{
    // Qt returns an empty rectangle when there is no clip, which would look like a clip that hides
    // everything.
    if (!painter_.hasClipping()) return std::nullopt;
    return toRect(painter_.clipBoundingRect());
}

void QtGraphicsContext::setFillColor(const Color& color)
{
    state_.fill = color;
}

void QtGraphicsContext::setStrokeColor(const Color& color)
{
    state_.stroke = color;
}

void QtGraphicsContext::setLineWidth(double width)
{
    // Negative widths become 0, which Qt strokes as a cosmetic line one pixel wide at any scale.
    state_.lineWidth = std::max(0.0, width);
}

void QtGraphicsContext::setLineJoin(LineJoin join)
{
    state_.join = join;
}

void QtGraphicsContext::setLineCap(LineCap cap)
{
    state_.cap = cap;
}

void QtGraphicsContext::setTextDrawingMode(TextDrawingMode mode)
{
    state_.textMode = mode;
}

void QtGraphicsContext::setAlpha(double alpha)
{
    // Two calls with 0.5 leave 0.25; the clamp means opacity only rises again through `restore`.
    painter_.setOpacity(painter_.opacity() * std::clamp(alpha, 0.0, 1.0));
}

double QtGraphicsContext::alpha() const
{
    return painter_.opacity();
}

QPen QtGraphicsContext::strokePen() const
{
    return QPen(toQColor(state_.stroke), state_.lineWidth, Qt::SolidLine, qtCap(state_.cap), qtJoin(state_.join));
}

void QtGraphicsContext::fillRect(const Rect& rect)
{
    if (state_.fill.isClear()) return;
    painter_.fillRect(toQRectF(rect), toQColor(state_.fill));
}

void QtGraphicsContext::fillPath(const BezierPath& path)
{
    if (state_.fill.isClear()) return;
    painter_.fillPath(toQPainterPath(path), toQColor(state_.fill));
}

void QtGraphicsContext::strokePath(const BezierPath& path)
{
    if (state_.stroke.isClear()) return;
    painter_.strokePath(toQPainterPath(path), strokePen());
}

void QtGraphicsContext::fillLinearGradient(const BezierPath& path, Point start, Point end,
                                           const std::vector<GradientStop>& stops)
{
    // A QLinearGradient without stops paints Qt's default black to white ramp.
    if (stops.empty()) return;
    QLinearGradient gradient(toQPointF(start), toQPointF(end));
    for (const GradientStop& stop : stops) {
        // Qt ignores positions outside 0 to 1, so 1.2 is moved to 1 to keep its colour.
        gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), toQColor(stop.color));
    }
    painter_.fillPath(toQPainterPath(path), gradient);
}

void QtGraphicsContext::drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint)
{
    const AffineTransform toDevice = deviceTransform();
    if (!PaintPhase::isPainting()) image.prepare(toDevice, rect, tint);
    const Bitmap raster = image.preparedRaster(toDevice, rect, tint);
    if (raster.isEmpty()) return;
    painter_.save();
    // A raster kept below the device's resolution is for soft pictures (gradients), which
    // look the same enlarged pixel by pixel; filtering a full-screen one on every frame
    // would cost most of the frame.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, image.maximumRasterScale() <= 0);
    painter_.drawImage(toQRectF(rect), toQImage(raster));
    painter_.restore();
}

void QtGraphicsContext::drawBitmap(const Bitmap& bitmap, const Rect& rect)
{
    if (bitmap.isEmpty()) return;
    painter_.save();
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(toQRectF(rect), toQImage(bitmap));
    painter_.restore();
}

void QtGraphicsContext::drawBitmapOnDevicePixels(const Bitmap& bitmap, int x, int y)
{
    if (bitmap.isEmpty()) return;
    // The world transform that puts the bitmap's pixels on the device's (the device may
    // add a scale of its own, as a high-resolution window does).
    const QTransform deviceExtra = painter_.worldTransform().inverted() * painter_.deviceTransform();
    painter_.save();
    painter_.setWorldTransform(QTransform::fromTranslate(x, y) * deviceExtra.inverted());
    painter_.drawImage(QPointF(0, 0), toQImage(bitmap));
    painter_.restore();
}

void QtGraphicsContext::showTextLines(const TextLines& lines, Point origin)
{
    const TextLines::Data* data = lines.data();
    if (!data || data->lines.empty()) return;
    const QPointF at = toQPointF(origin);
    if (state_.textMode != TextDrawingMode::Fill && !state_.stroke.isClear() && !data->outline.isEmpty()) {
        // A copy of its own: a path fills caches of its own as it is drawn.
        QPainterPath outline;
        outline.addPath(data->outline);
        painter_.save();
        painter_.translate(at);
        painter_.strokePath(outline, strokePen());
        painter_.restore();
    }
    if (state_.textMode == TextDrawingMode::Stroke || state_.fill.isClear()) return;
    QFont font = toQFont(data->font);
    font.setUnderline(data->underline);
    // Outlines are flattened whole even where the clip cuts them away: a band skips the
    // lines it cannot show (underlines are drawn below the glyphs, so not those).
    const bool skipsLines = painter_.hasClipping() && !data->underline;
    const QRectF shown = skipsLines ? painter_.clipBoundingRect().translated(-at) : QRectF();
    painter_.save();
    painter_.setPen(toQColor(state_.fill));
    for (const TextLines::Data::Line& line : data->lines) {
        if (skipsLines && !line.ink.isNull() && !shown.intersects(line.ink.adjusted(-2, -2, 2, 2))) continue;
        QTextLayout layout(line.text, font);
        layout.setTextOption(data->option);
        layout.beginLayout();
        QTextLine shaped = layout.createLine();
        if (shaped.isValid()) {
            shaped.setLineWidth(line.width);
            shaped.setPosition(line.position);
        }
        layout.endLayout();
        layout.draw(&painter_, at);
    }
    painter_.restore();
}

void QtGraphicsContext::showText(std::string_view text, const Font& font, const Rect& rect, TextAlignment alignment)
{
    if (text.empty()) return;
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QRectF area = toQRectF(rect);
    const Qt::Alignment flags = qtAlignment(alignment) | Qt::AlignTop;
    const QFont qtFont = toQFont(font);
    if (state_.textMode != TextDrawingMode::Fill && !state_.stroke.isClear()) {
        QPainterPath outline;
        const QRectF bounds = QFontMetricsF(qtFont).boundingRect(area, static_cast<int>(flags), string);
        // `addText` wants the baseline, not the top: bounds at y 10 with an ascent of 12 give 22.
        outline.addText(QPointF(bounds.x(), bounds.y() + QFontMetricsF(qtFont).ascent()), qtFont, string);
        painter_.strokePath(outline, strokePen());
    }
    if (state_.textMode != TextDrawingMode::Stroke && !state_.fill.isClear()) {
        painter_.save();
        painter_.setFont(qtFont);
        // `drawText` colours glyphs with the pen, so the fill colour goes there; the painter's own
        // save and restore keep that change local.
        painter_.setPen(toQColor(state_.fill));
        painter_.drawText(area, static_cast<int>(flags), string);
        painter_.restore();
    }
}

}  // namespace platform
