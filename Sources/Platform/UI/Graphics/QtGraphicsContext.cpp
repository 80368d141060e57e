/*
 * Drawing calls go to a QPainter owned by the caller, which must outlive the context. The painter
 * itself holds the transform, clip and opacity, while colours, line settings and text mode wait in
 * `state_` until a paint call turns them into a Qt pen or brush. Saving and restoring therefore
 * has to move both halves in step.
 */
#include "Platform/UI/Graphics/QtGraphicsContext.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/Image.h"
#include "Platform/UI/Graphics/QtGeometry.h"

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

// The cast is unchecked, so `context` must really be a QtGraphicsContext. `Image::draw` gets its
// painter this way.
QPainter& QtGraphicsContext::painterOf(GraphicsContext& context)
{
    return static_cast<QtGraphicsContext&>(context).painter();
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
    image.draw(*this, rect, tint);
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
