#include "Platform/UI/Core/Renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/Foundation/Contract.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/Damage.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/QtRasterizedLayer.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/PreparingGraphicsContext.h"
#include "Platform/UI/Graphics/QtGeometry.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

namespace {

constexpr double kInvisibleAlpha = 0.001;
constexpr double kOpaqueAlpha = 0.999;

bool isDrawn(const View& view)
{
    return Renderer::isDrawn(view);
}

// What a frame's preparing decided, for every band of it to read: the subtrees that lie
// under an opaque view drawn later, those that lie mostly under them (painted only in the
// device pixels left showing), and the rasterized views drawn from their layer's image.
struct FramePlan {
    std::unordered_set<const View*> covered;
    std::unordered_map<const View*, QRegion> showing;
    std::unordered_set<const View*> fromLayer;
};

// One painting of a tree (a band of a frame, or a layer's image): the plan it follows and
// the part of the window it repaints, in window points (nullptr: all of it).
struct PaintPass {
    const FramePlan& plan;
    const Damage* area = nullptr;
};

// Whether `view`'s subtree paints nothing of `area` (window points; nullptr: the whole window).
bool isCulled(const View& view, const Damage* area)
{
    return area && !area->intersects(view.shownExtent());
}

// A plain view draws nothing of its own; a subclass may.
bool hasOwnContent(const View& view)
{
    return typeid(view) != typeid(View);
}

// A rectangle with its corners rounded by `radius`.
struct RoundedRect {
    Rect rect;
    double radius = 0;
};

// Where a view drawn later paints opaquely, in whole device pixels, with the rounding of
// its corners.
struct Cover {
    QRect rect;
    double radius = 0;
};

// The covers over what is being drawn now: those of later siblings of the view being drawn
// and of its ancestors. A subtree that lies inside one is not drawn.
struct Covers {
    const Cover* rects = nullptr;
    std::size_t count = 0;
};

// Whether `view` is drawn at full alpha.
bool isDrawnWhole(const View& view)
{
    return Renderer::isDrawn(view) && view.presentedAlpha() >= kOpaqueAlpha;
}

// Whether `view` paints all of its bounds opaquely: drawn at full alpha, with an opaque
// background colour, unrounded and unmasked.
bool fillsItsBounds(const View& view)
{
    return isDrawnWhole(view) && view.presentedBackgroundColor().alpha >= 1 && view.cornerRadius() <= 0 &&
           !view.maskPath();
}

bool isAxisAligned(const QTransform& transform)
{
    return transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
}

RoundedRect largestCover(const View& view, const AffineTransform& toTarget, const RoundedRect& clip, int depth);

// The whole device pixels of `shown` (device pixels), less `inset` on every side.
QRect pixelsInside(const QRectF& shown, int inset)
{
    const QPoint topLeft(static_cast<int>(std::ceil(shown.left() - 1e-6)) + inset,
                         static_cast<int>(std::ceil(shown.top() - 1e-6)) + inset);
    const QPoint bottomRight(static_cast<int>(std::floor(shown.right() + 1e-6)) - inset,
                             static_cast<int>(std::floor(shown.bottom() + 1e-6)) - inset);
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

// How far below a view its cover is looked for (a card: the cell, its content view).
constexpr int kCoverDepth = 3;

// The whole device pixels that `view`'s subtree fills opaquely, drawn with `toDevice` (its
// bounds coordinates to the device) at full alpha and without rotation: its own unrounded
// background exactly, or else its own rounded background or a subview's (`largestCover`)
// less two pixels on each side, where a layer's image drawn scaled may soften the edge.
Cover opaqueCover(const View& view, const QTransform& toDevice, const Damage* area)
{
    if (!isAxisAligned(toDevice) || isCulled(view, area)) return {};
    if (fillsItsBounds(view)) return {pixelsInside(toDevice.mapRect(toQRectF(view.presentedBounds())), 0), 0};
    constexpr double kUnclipped = 1e9;
    const RoundedRect found = largestCover(view, toAffineTransform(toDevice),
                                           {{-kUnclipped, -kUnclipped, 2 * kUnclipped, 2 * kUnclipped}}, kCoverDepth);
    if (found.rect.isEmpty()) return {};
    const QRect pixels = pixelsInside(toQRectF(found.rect), 2);
    if (!pixels.isValid()) return {};
    return {pixels, std::min(found.radius, std::min(pixels.width(), pixels.height()) / 2.0)};
}

bool insideRoundedRect(QPointF point, const Rect& rect, double radius);

bool insideACover(const QRect& area, const Covers& covers)
{
    const QRectF corners(area);
    for (std::size_t index = 0; index < covers.count; ++index) {
        const Cover& cover = covers.rects[index];
        if (!cover.rect.contains(area)) continue;
        if (cover.radius <= 0) return true;
        const Rect rounded = toRect(QRectF(cover.rect));
        if (insideRoundedRect(corners.topLeft(), rounded, cover.radius) &&
            insideRoundedRect(corners.topRight(), rounded, cover.radius) &&
            insideRoundedRect(corners.bottomLeft(), rounded, cover.radius) &&
            insideRoundedRect(corners.bottomRight(), rounded, cover.radius)) {
            return true;
        }
    }
    return false;
}

QRectF paintedExtent(const View& view, const QTransform& transform);

// Whether all that `child`'s subtree paints (with `toParentDevice`, its superview's bounds
// coordinates to the device) lies under one of `covers`.
bool isCovered(const View& child, const QTransform& toParentDevice, const Covers& covers)
{
    if (covers.count == 0) return false;
    const QTransform toDevice = toQTransform(child.presentedTransformToSuperview()) * toParentDevice;
    // Its own bounds first: most views that are not covered fail here, before their subtree is measured.
    if (!insideACover(toDevice.mapRect(toQRectF(child.presentedBounds())).toAlignedRect(), covers)) return false;
    return insideACover(paintedExtent(child, toDevice).toAlignedRect(), covers);
}

// Subtrees smaller than this many device pixels are painted whole however much is covered.
constexpr qint64 kClippedFromPixels = 256 * 256;

qint64 pixelsOf(const QRect& rect)
{
    return static_cast<qint64>(rect.width()) * rect.height();
}

// The device pixels of what `child`'s subtree paints (with `toParentDevice`, its superview's
// bounds coordinates to the device) that `covers` leave showing, when that is at most three
// quarters of it: painting it only there saves the fills that would be painted over. A
// rounded cover hides the bands between its corners.
std::optional<QRegion> partlyShowing(const View& child, const QTransform& toParentDevice, const Covers& covers)
{
    if (covers.count == 0) return std::nullopt;
    const QTransform toDevice = toQTransform(child.presentedTransformToSuperview()) * toParentDevice;
    const QRect bounds = toDevice.mapRect(toQRectF(child.presentedBounds())).toAlignedRect();
    if (pixelsOf(bounds) < kClippedFromPixels) return std::nullopt;
    const auto meets = [&](const QRect& area) {
        for (std::size_t index = 0; index < covers.count; ++index) {
            if (covers.rects[index].rect.intersects(area)) return true;
        }
        return false;
    };
    if (!meets(bounds)) return std::nullopt;
    const QRect extent = paintedExtent(child, toDevice).toAlignedRect();
    QRegion showing(extent);
    for (std::size_t index = 0; index < covers.count; ++index) {
        const Cover& cover = covers.rects[index];
        if (!cover.rect.intersects(extent)) continue;
        const int radius = static_cast<int>(std::ceil(cover.radius));
        showing -= cover.rect.adjusted(0, radius, 0, -radius);
        if (radius > 0) showing -= cover.rect.adjusted(radius, 0, -radius, 0);
    }
    qint64 shown = 0;
    for (const QRect& rect : showing) shown += pixelsOf(rect);
    if (shown * 4 > pixelsOf(extent) * 3) return std::nullopt;
    return showing;
}

// Whether a translucent view can be drawn with a plain painter opacity: only when it
// draws a single thing, so that nothing of it overlaps anything else of it.
bool drawsSinglePrimitive(const View& view)
{
    if (std::any_of(view.subviews().begin(), view.subviews().end(),
                    [](const auto& child) { return isDrawn(*child); })) {
        return false;
    }
    int primitives = 0;
    if (!view.presentedBackgroundColor().isClear()) ++primitives;
    primitives += static_cast<int>(view.gradientLayers().size());
    if (view.borderWidth() > 0 && !view.presentedBorderColor().isClear()) ++primitives;
    if (hasOwnContent(view)) ++primitives;
    return primitives <= 1;
}

// The part of the device that `view`'s subtree can touch, for sizing a layer.
void accumulateDeviceBounds(const View& view, const QTransform& toDevice, QRectF& result)
{
    const QRectF own = toDevice.mapRect(toQRectF(view.presentedBounds()));
    if (view.clipsToBounds()) {
        result = result.united(own);
        return;
    }
    result = result.united(own);
    for (const auto& child : view.subviews()) {
        if (!isDrawn(*child)) continue;
        accumulateDeviceBounds(*child, toQTransform(child->presentedTransformToSuperview()) * toDevice, result);
    }
}

void fillGradient(QPainter& painter, const GradientLayer& layer, const Rect& bounds, const QPainterPath& rounded,
                  bool clipsToRounded)
{
    if (layer.colors.empty()) return;
    const Rect frame = layer.frame.value_or(bounds);
    const QPointF start(frame.x() + layer.startPoint.x * frame.width(),
                        frame.y() + layer.startPoint.y * frame.height());
    const QPointF end(frame.x() + layer.endPoint.x * frame.width(), frame.y() + layer.endPoint.y * frame.height());
    QLinearGradient gradient(start, end);
    const std::size_t count = layer.colors.size();
    for (std::size_t index = 0; index < count; ++index) {
        double location = 0;
        if (layer.locations.size() == count) {
            location = layer.locations[index];
        } else if (count > 1) {
            location = static_cast<double>(index) / static_cast<double>(count - 1);
        }
        gradient.setColorAt(std::clamp(location, 0.0, 1.0), toQColor(layer.colors[index]));
    }
    // A gradient over the whole bounds stands in for the background, rounded corners included.
    if (!layer.frame) {
        painter.fillPath(rounded, gradient);
    } else if (clipsToRounded) {
        QPainterPath area;
        area.addRect(toQRectF(frame));
        painter.fillPath(area.intersected(rounded), gradient);
    } else {
        painter.fillRect(toQRectF(frame), gradient);
    }
}

QPainterPath roundedRectPath(const Rect& rect, double radius)
{
    return toQPainterPath(BezierPath::roundedRect(rect, radius));
}

// The bounding box of what `view`'s subtree paints, mapped by `transform`.
QRectF paintedExtent(const View& view, const QTransform& transform)
{
    QRectF result = transform.mapRect(toQRectF(view.drawingExtent()));
    for (const GradientLayer& layer : view.gradientLayers()) {
        if (layer.frame) result = result.united(transform.mapRect(toQRectF(*layer.frame)));
    }
    if (view.clipsToBounds()) return result.intersected(transform.mapRect(toQRectF(view.presentedBounds())));
    for (const auto& child : view.subviews()) {
        if (!isDrawn(*child)) continue;
        result = result.united(paintedExtent(*child, toQTransform(child->presentedTransformToSuperview()) * transform));
    }
    return result;
}

// Whether `extent` stays clear of the rounded corners of `bounds`: inside the bounds and
// within the band between the top and bottom corners or between the left and right ones.
bool avoidsCorners(const QRectF& extent, const Rect& bounds, double radius)
{
    const QRectF horizontalBand(bounds.x(), bounds.y() + radius, bounds.width(), bounds.height() - 2 * radius);
    const QRectF verticalBand(bounds.x() + radius, bounds.y(), bounds.width() - 2 * radius, bounds.height());
    return horizontalBand.contains(extent) || verticalBand.contains(extent);
}

void drawView(const View& view, QtGraphicsContext& context, const PaintPass& pass);
void drawBody(const View& view, QtGraphicsContext& context, const PaintPass& pass);

bool insideRoundedRect(QPointF point, const Rect& rect, double radius)
{
    if (point.x() < rect.minX() || point.x() > rect.maxX() || point.y() < rect.minY() || point.y() > rect.maxY()) {
        return false;
    }
    const double cx = std::clamp(point.x(), rect.minX() + radius, rect.maxX() - radius);
    const double cy = std::clamp(point.y(), rect.minY() + radius, rect.maxY() - radius);
    return std::hypot(point.x() - cx, point.y() - cy) <= radius + 1e-9;
}

// Whether the rounded rect `inner` lies inside the rounded rect `outer`: its corner arcs
// (sampled) inside the outer shape.
bool roundedRectContains(const Rect& outer, double outerRadius, const Rect& inner, double innerRadius)
{
    constexpr int kSteps = 8;
    const std::array<std::array<double, 4>, 4> corners{{
        {inner.minX() + innerRadius, inner.minY() + innerRadius, -1, -1},
        {inner.maxX() - innerRadius, inner.minY() + innerRadius, 1, -1},
        {inner.minX() + innerRadius, inner.maxY() - innerRadius, -1, 1},
        {inner.maxX() - innerRadius, inner.maxY() - innerRadius, 1, 1},
    }};
    for (const auto& [cornerX, cornerY, signX, signY] : corners) {
        for (int step = 0; step <= kSteps; ++step) {
            const double angle = step * (std::numbers::pi / 2) / kSteps;
            const QPointF point(cornerX + signX * innerRadius * std::cos(angle),
                                cornerY + signY * innerRadius * std::sin(angle));
            if (!insideRoundedRect(point, outer, outerRadius)) return false;
        }
    }
    return true;
}

// Whether `child` keeps its whole subtree inside `bounds` rounded by `radius` (its
// superview's shape) by clipping to a rounded shape of its own that lies inside it: then
// the superview's rounded clip would change nothing but the cost.
bool clipsItselfWithin(const View& child, const Rect& bounds, double radius)
{
    if (!child.clipsToBounds()) return false;
    const AffineTransform t = child.presentedTransformToSuperview();
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1) return false;
    const Rect childBounds = child.presentedBounds();
    const double childRadius =
        std::clamp(child.cornerRadius(), 0.0, std::min(childBounds.width(), childBounds.height()) / 2);
    return roundedRectContains(bounds, radius, childBounds.offsetBy(t.tx, t.ty), childRadius);
}

// --- Preparing ------------------------------------------------------------------------
//
// On the main thread, before any band paints: the same walk as painting's, deciding what is
// covered and what is drawn from a layer's image, and preparing every view's content for
// the transform it will be painted with (`View::prepareContent`) and every layer's image.

struct PreparePass {
    FramePlan& plan;
    const Damage* area = nullptr;
    // A frame of an animation: what the motion scales is drawn from images made for other
    // sizes, resampled, and made again at rest.
    bool inMotion = false;
};

void prepareView(const View& view, const QTransform& superviewToDevice, PreparePass& pass, Covers covers);

// Whether a translucent `view` is drawn into a layer of its own and composited with its alpha.
bool drawsAsGroup(const View& view)
{
    return view.presentedAlpha() < kOpaqueAlpha && !drawsSinglePrimitive(view);
}

// Prepares what `drawBody` draws of `view` with `toDevice` (its bounds coordinates to the
// device) under `covers`.
void prepareBody(const View& view, const QTransform& toDevice, PreparePass& pass, Covers inherited)
{
    if (hasOwnContent(view)) {
        PreparingGraphicsContext context(toAffineTransform(toDevice), 1, pass.inMotion);
        view.prepareContent(context);
    }
    const std::vector<View*> children = subviewsInDrawingOrder(view);
    // The covers over each child: those over this view, then those of the later siblings,
    // the last sibling's first, so that the child at `index` sees a prefix of the list.
    std::vector<Cover> covers(inherited.rects, inherited.rects + inherited.count);
    std::vector<std::size_t> coversOver(children.size(), covers.size());
    const bool maySeeCovers = isAxisAligned(toDevice) && !view.maskPath();
    for (std::size_t index = children.size(); maySeeCovers && index-- > 0;) {
        coversOver[index] = covers.size();
        const Cover cover = opaqueCover(
            *children[index], toQTransform(children[index]->presentedTransformToSuperview()) * toDevice, pass.area);
        if (!cover.rect.isEmpty()) covers.push_back(cover);
    }
    for (std::size_t index = 0; index < children.size(); ++index) {
        const View* child = children[index];
        if (!isDrawn(*child)) continue;
        const Covers over{covers.data(), maySeeCovers ? coversOver[index] : 0};
        if (isCovered(*child, toDevice, over)) {
            pass.plan.covered.insert(child);
            continue;
        }
        if (auto showing = partlyShowing(*child, toDevice, over)) pass.plan.showing.emplace(child, std::move(*showing));
        prepareView(*child, toDevice, pass, over);
    }
}

constexpr double kSupersampledBelowScale = 2;

// Device pixels per point of a transform that may rotate, rounded so that the float noise
// of a rotation gives the same scale on every frame.
double deviceScale(const QTransform& transform)
{
    return std::round(std::sqrt(std::abs(transform.determinant())) * 4096) / 4096;
}

// Whether `transform` maps without rotating or mirroring, `scale` device pixels per point.
bool isUprightAt(const QTransform& transform, double scale)
{
    return transform.type() <= QTransform::TxScale && std::abs(transform.m11() - scale) < 1e-9 &&
           std::abs(transform.m22() - scale) < 1e-9;
}

// The scale of a rasterized view's image drawn with `superviewToDevice`; 0 for none.
double layerScale(const QTransform& superviewToDevice)
{
    const double scale = deviceScale(superviewToDevice);
    if (scale <= 0) return 0;
    // Below two pixels a point, resampling the image under a tilt would soften thin strokes
    // of text: the image is made at twice the resolution and averaged down when drawn.
    return scale < kSupersampledBelowScale ? 2 * scale : scale;
}

int bandCountFor(const QRect& deviceArea);

// Makes the image of a view that asked to be rasterized (`View::shouldRasterize`) when what
// it shows changed, and says whether the frame draws the view from it; false when the view
// is to be drawn directly instead. `toDevice` is where its bounds coordinates go and
// `superviewToDevice` where they were before the view's transform.
//
// The image is made at the superview's device scale, in the view's bounds coordinates, so
// that moving, tilting or scaling the view leaves it valid: the subtree is prepared for the
// image's transform and painted into it whole, in bands.
bool prepareLayer(const View& view, const QTransform& superviewToDevice, const QTransform& toDevice, bool inMotion)
{
    QtRasterizedLayer* layer = view.rasterizedLayer();
    if (!layer || view.maskPath()) return false;
    const double scale = layerScale(superviewToDevice);
    if (scale <= 0) return false;
    const QtRasterizedLayer::Key key = QtRasterizedLayer::keyFor(view, scale);
    if (!layer->holds(key)) {
        if (!layer->shouldMake(key)) return false;
        const QRectF extent = paintedExtent(view, QTransform());
        if (extent.isEmpty()) return false;
        QPointF phase;
        if (isUprightAt(toDevice, scale)) {
            const QPointF origin = toDevice.map(extent.topLeft());
            phase = QPointF(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
        }
        const QSize size(static_cast<int>(std::ceil(extent.width() * scale + phase.x())) + 1,
                         static_cast<int>(std::ceil(extent.height() * scale + phase.y())) + 1);
        QImage image = layer->allocate(size);
        if (image.isNull()) return false;
        const QTransform imageTransform = QTransform::fromTranslate(-extent.x(), -extent.y()) *
                                          QTransform::fromScale(scale, scale) *
                                          QTransform::fromTranslate(phase.x(), phase.y());
        FramePlan imagePlan;
        PreparePass imagePass{imagePlan, nullptr, inMotion};
        prepareBody(view, imageTransform, imagePass, {});
        {
            QPainter imagePainter(&image);
            imagePainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                        QPainter::TextAntialiasing);
            imagePainter.setTransform(imageTransform);
            QtGraphicsContext imageContext(imagePainter);
            imageContext.paintInBands(bandCountFor(image.rect()), [&](QtGraphicsContext& band) {
                drawBody(view, band, PaintPass{imagePlan, nullptr});
            });
        }
        layer->store(key, std::move(image), extent, phase);
    }
    layer->didDraw();
    return true;
}

// An image kept ready (`View::keepsRasterizedImageReady`) that a frame found missing or out
// of date, to be made once the main queue gets to it.
struct ReadyImage {
    std::weak_ptr<const View> view;
    QTransform superviewToDevice;
};

std::vector<ReadyImage>& readyImagesToMake()
{
    static std::vector<ReadyImage> pending;
    return pending;
}

void makeReadyImageLater(const View& view, const QTransform& superviewToDevice)
{
    const double scale = layerScale(superviewToDevice);
    if (scale <= 0 || view.rasterizedLayer()->holds(QtRasterizedLayer::keyFor(view, scale))) return;
    auto& pending = readyImagesToMake();
    const bool posted = !pending.empty();
    std::erase_if(pending, [&](const ReadyImage& ready) { return ready.view.lock().get() == &view; });
    pending.push_back({view.weak_from_this(), superviewToDevice});
    if (posted) return;
    MainQueue::main().post([] {
        for (const ReadyImage& ready : std::exchange(readyImagesToMake(), {})) {
            const auto view = ready.view.lock();
            if (!view || !view->keepsRasterizedImageReady() || view->shouldRasterize() || !view->window()) continue;
            // Made as a frame would make it; the view, drawn directly, shows nothing of it yet.
            const QTransform toDevice = toQTransform(view->presentedTransformToSuperview()) * ready.superviewToDevice;
            (void)prepareLayer(*view, ready.superviewToDevice, toDevice, false);
        }
    });
}

void prepareView(const View& view, const QTransform& superviewToDevice, PreparePass& pass, Covers covers)
{
    if (!isDrawn(view) || isCulled(view, pass.area)) return;
    const QTransform toDevice = toQTransform(view.presentedTransformToSuperview()) * superviewToDevice;
    if (view.shouldRasterize() && prepareLayer(view, superviewToDevice, toDevice, pass.inMotion)) {
        pass.plan.fromLayer.insert(&view);
        return;
    }
    if (view.keepsRasterizedImageReady() && !view.shouldRasterize()) makeReadyImageLater(view, superviewToDevice);
    // A group's layer shows the same part of the window; what covers the group lies outside it.
    prepareBody(view, toDevice, pass, drawsAsGroup(view) ? Covers{} : covers);
}

// --- Painting --------------------------------------------------------------------------
//
// On pool threads, a band each: reads the view tree, the plan and what was prepared.

// Everything of `view` in its bounds coordinates, without its alpha.
void drawBody(const View& view, QtGraphicsContext& context, const PaintPass& pass)
{
    QPainter& painter = context.painter();
    const Rect bounds = view.presentedBounds();
    const double radius = std::clamp(view.cornerRadius(), 0.0, std::min(bounds.width(), bounds.height()) / 2);
    const QPainterPath rounded = roundedRectPath(bounds, radius);
    // An anti-aliased path clip makes everything drawn under it costly, so a rounded clip
    // is set only around the parts that reach the corners.
    const bool clipsToRounded = view.clipsToBounds() && radius > 0;

    if (view.clipsToBounds() && !clipsToRounded) painter.setClipRect(toQRectF(bounds), Qt::IntersectClip);
    if (const auto& mask = view.maskPath()) painter.setClipPath(toQPainterPath(*mask), Qt::IntersectClip);

    const Color background = view.presentedBackgroundColor();
    if (!background.isClear()) {
        if (radius > 0) {
            painter.fillPath(rounded, toQColor(background));
        } else {
            painter.fillRect(toQRectF(bounds), toQColor(background));
        }
    }
    for (const GradientLayer& layer : view.gradientLayers()) {
        fillGradient(painter, layer, bounds, rounded, clipsToRounded);
    }

    auto withRoundedClip = [&](const QRectF& extent, const auto& draw) {
        if (!clipsToRounded || avoidsCorners(extent, bounds, radius)) {
            draw();
            return;
        }
        painter.save();
        painter.setClipPath(rounded, Qt::IntersectClip);
        draw();
        painter.restore();
    };

    if (hasOwnContent(view)) {
        withRoundedClip(toQRectF(view.drawingExtent()), [&] {
            context.save();
            view.drawContent(context);
            context.restore();
        });
    }
    for (const View* child : subviewsInDrawingOrder(view)) {
        if (!isDrawn(*child) || pass.plan.covered.contains(child)) continue;
        if (clipsToRounded && clipsItselfWithin(*child, bounds, radius)) {
            drawView(*child, context, pass);
            continue;
        }
        const QRectF extent =
            clipsToRounded ? paintedExtent(*child, toQTransform(child->presentedTransformToSuperview())) : QRectF();
        withRoundedClip(extent, [&] { drawView(*child, context, pass); });
    }

    // The border lies over the content and the subviews, as a layer's border does: an
    // image that fills its view must not hide it.
    const double borderWidth = std::min(view.borderWidth(), std::min(bounds.width(), bounds.height()) / 2);
    const Color borderColor = view.presentedBorderColor();
    if (borderWidth > 0 && !borderColor.isClear()) {
        QPainterPath ring = rounded;
        ring.addPath(roundedRectPath(bounds.insetBy(borderWidth, borderWidth), std::max(0.0, radius - borderWidth)));
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, toQColor(borderColor));
    }
}

// Draws `view` with its alpha, in the coordinates the painter has now (its bounds').
void drawWithAlpha(const View& view, QtGraphicsContext& context, const PaintPass& pass)
{
    QPainter& painter = context.painter();
    const double alpha = view.presentedAlpha();
    if (!drawsAsGroup(view)) {
        painter.setOpacity(painter.opacity() * std::min(alpha, 1.0));
        drawBody(view, context, pass);
        return;
    }

    const QTransform toDevice = painter.deviceTransform();
    QRectF area;
    accumulateDeviceBounds(view, toDevice, area);
    const QPaintDevice* device = painter.device();
    QRectF visible(0, 0, device->width(), device->height());
    if (painter.hasClipping()) visible = visible.intersected(toDevice.mapRect(painter.clipBoundingRect()));
    const QRect layerRect = area.intersected(visible).toAlignedRect();
    if (layerRect.isEmpty()) return;

    // The band's own scratch image, gone with the draw: nothing is kept.
    QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-layerRect.x(), -layerRect.y()));
        QtGraphicsContext layerContext(layerPainter);
        layerContext.setDeviceOrigin(context.deviceOrigin() + layerRect.topLeft());
        drawBody(view, layerContext, pass);
    }

    const double devicePixelRatio = device->devicePixelRatio();
    layer.setDevicePixelRatio(devicePixelRatio);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * alpha);
    painter.drawImage(QPointF(layerRect.x() / devicePixelRatio, layerRect.y() / devicePixelRatio), layer);
    painter.restore();
}

// Draws a rasterized view from the image that preparing made; the painter is in the view's
// bounds coordinates, and `superviewToDevice` is where it was before the view's transform.
//
// While the view sits upright at the image's scale (at rest, or dragged straight), the image
// is copied onto whole device pixels, as the view would be drawn directly, within half a
// pixel of where the view is; otherwise it is drawn through the view's transform with
// smooth resampling, which costs a fraction of drawing the subtree again (measured in
// Benchmarks/LayerImageBenchmarks.cpp).
void drawFromLayer(const View& view, const QTransform& superviewToDevice, QtGraphicsContext& context)
{
    const QtRasterizedLayer& layer = *view.rasterizedLayer();
    QPainter& painter = context.painter();
    const QTransform toDevice = painter.deviceTransform();
    const double scale = layerScale(superviewToDevice);
    const QRectF& extent = layer.extent();
    const QPointF phase = layer.phase();
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(view.presentedAlpha(), 1.0));
    if (isUprightAt(toDevice, scale)) {
        // The painter's device may scale on its own (a high-resolution window does).
        const QTransform world = painter.worldTransform();
        const QTransform deviceExtra = world.inverted() * toDevice;
        const QPointF origin = toDevice.map(extent.topLeft()) - phase;
        painter.setWorldTransform(QTransform::fromTranslate(std::round(origin.x()), std::round(origin.y())) *
                                  deviceExtra.inverted());
    } else {
        painter.setWorldTransform(QTransform::fromTranslate(-phase.x(), -phase.y()) *
                                  QTransform::fromScale(1 / scale, 1 / scale) *
                                  QTransform::fromTranslate(extent.x(), extent.y()) * painter.worldTransform());
    }
    painter.drawImage(QPointF(0, 0), layer.image());
    painter.restore();
}

void drawView(const View& view, QtGraphicsContext& context, const PaintPass& pass)
{
    if (!isDrawn(view) || isCulled(view, pass.area)) return;
    QPainter& painter = context.painter();
    painter.save();
    if (const auto showing = pass.plan.showing.find(&view); showing != pass.plan.showing.end()) {
        context.clipToDeviceRegion(showing->second);
    }
    const QTransform superviewToDevice = painter.deviceTransform();
    painter.setTransform(toQTransform(view.presentedTransformToSuperview()), true);
    if (pass.plan.fromLayer.contains(&view)) {
        drawFromLayer(view, superviewToDevice, context);
    } else {
        drawWithAlpha(view, context, pass);
    }
    painter.restore();
}

}  // namespace

QPainterPath roundedRectPath(const Rect& rect, double radius)
{
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r > 0) {
        path.addRoundedRect(toQRectF(rect), r, r);
    } else {
        path.addRect(toQRectF(rect));
    }
    return path;
}

bool Renderer::isDrawn(const View& view)
{
    return !view.isHidden() && view.presentedAlpha() > kInvisibleAlpha;
}

namespace {

bool keepsAxes(const AffineTransform& t)
{
    return t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
}

// The part of `bounds` that rounding its corners by `radius` leaves whole: the larger of
// the band between the top and bottom corners and the band between the left and right ones.
Rect insideCorners(const Rect& bounds, double radius)
{
    const double r = std::clamp(radius, 0.0, std::min(bounds.width(), bounds.height()) / 2);
    if (r <= 0) return bounds;
    const Rect across{bounds.x(), bounds.y() + r, bounds.width(), bounds.height() - 2 * r};
    const Rect down{bounds.x() + r, bounds.y(), bounds.width() - 2 * r, bounds.height()};
    return across.width() * across.height() >= down.width() * down.height() ? across : down;
}

// The largest rounded rectangle that `view`'s subtree paints opaquely, in the coordinates
// that `toTarget` maps its bounds coordinates to, within `clip`: its own opaque background,
// or that of a subview, `depth` levels down at most; only through views drawn whole (full
// alpha, no rotation, no mask), and within the clip of those that clip. Where two rounded
// rectangles meet, their common rectangle rounded by the larger radius lies inside both.
RoundedRect largestCover(const View& view, const AffineTransform& toTarget, const RoundedRect& clip, int depth)
{
    if (!isDrawnWhole(view) || view.maskPath() || !keepsAxes(toTarget)) return {};
    const Rect bounds = view.presentedBounds();
    const Point a = toTarget.apply({bounds.minX(), bounds.minY()}), b = toTarget.apply({bounds.maxX(), bounds.maxY()});
    const double radius = std::clamp(view.cornerRadius(), 0.0, std::min(bounds.width(), bounds.height()) / 2) *
                          std::max(toTarget.a, toTarget.d);
    const RoundedRect whole{Rect(a.x, a.y, b.x - a.x, b.y - a.y).intersection(clip.rect),
                            std::max(radius, clip.radius)};
    const auto area = [](const RoundedRect& found) {
        return found.rect.isEmpty() ? 0 : found.rect.width() * found.rect.height();
    };
    RoundedRect best;
    if (view.presentedBackgroundColor().alpha >= 1) best = whole;
    if (depth == 0) return best;
    const RoundedRect& childClip = view.clipsToBounds() ? whole : clip;
    for (const auto& child : view.subviews()) {
        const RoundedRect found =
            largestCover(*child, child->presentedTransformToSuperview().concatenating(toTarget), childClip, depth - 1);
        if (area(found) > area(best)) best = found;
    }
    return best;
}

// Device pixels of damage that a band must have to pay for its hand-off to a thread
// (measured with Benchmarks/FrameBenchmarks.cpp): a small damage is painted as one band.
constexpr int kPixelsPerBand = 160 * 1024;
// Bands beyond this add little and cost each thread's memory (its stack, its glyph caches).
constexpr int kMostBands = 6;
// Bands a core may have: parts of a frame cost unevenly (a tilted card's image in one,
// plain fills in another), and with more bands than threads a thread that is done takes the
// next band instead of waiting for the slowest one (the pool has a thread a core).
constexpr int kBandsPerCore = 3;

int bandCountFor(const QRect& deviceArea)
{
    return Renderer::bandCount(deviceArea.width(), deviceArea.height());
}

// The part of `area` inside `rect` (both window points).
Damage intersection(const Damage& area, const Rect& rect)
{
    Damage result;
    for (const Rect& part : area.rects()) result.add(part.intersection(rect));
    return result;
}

void prepareTree(const View& view, const QTransform& toDevice, PreparePass& pass)
{
    if (!isDrawn(view)) return;
    const Rect bounds = view.presentedBounds();
    prepareBody(view, QTransform::fromTranslate(-bounds.x(), -bounds.y()) * toDevice, pass, {});
}

void renderTree(const View& view, QtGraphicsContext& context, const PaintPass& pass)
{
    if (!isDrawn(view)) return;
    QPainter& painter = context.painter();
    painter.save();
    const Rect bounds = view.presentedBounds();
    painter.translate(-bounds.x(), -bounds.y());
    drawWithAlpha(view, context, pass);
    painter.restore();
}

// Set while a window paints: its views' drawing code must not paint a window again.
std::atomic<bool> paintingWindow{false};

// Whether a window's frame has been painted. Until then everything is painted on one
// thread, the first frame's text images and layers included: the others would each load
// their fonts first, and a launch that paints once need not pay for their memory.
bool& windowPainted()
{
    static bool painted = false;
    return painted;
}

void renderWindowCulled(Window& window, QtGraphicsContext& context, const Damage* area)
{
    if (!ZARVISH_EXPECTS(!paintingWindow.exchange(true), "a window is not painted from inside a paint")) return;
    // Images find the pixel ratio in the painter's transform, which also covers views
    // scaled by their own transforms.
    context.painter().setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                     QPainter::TextAntialiasing);
    FramePlan plan;
    // While nothing moves, all that the window shows is prepared, not only the damage: what
    // motion will show next (the card under the one on top) is then ready before it moves.
    Damage shown;
    shown.add(window.bounds());
    const bool moving = FrameClock::main().hasSubscribers();
    PreparePass preparing{plan, area && moving ? area : (area ? &shown : nullptr), moving};
    prepareTree(window, context.painter().deviceTransform(), preparing);

    const int bands = bandCountFor(context.deviceClipBounds());
    context.paintInBands(bands, [&](QtGraphicsContext& band) {
        if (!area) {
            renderTree(window, band, PaintPass{plan, nullptr});
            return;
        }
        // A band repaints the part of the area inside its own rows.
        const QTransform toDevice = band.painter().deviceTransform();
        const QRectF rows = toDevice.inverted().mapRect(QRectF(band.deviceClipBounds()));
        const Damage inside = intersection(*area, toRect(rows));
        renderTree(window, band, PaintPass{plan, &inside});
    });
    windowPainted() = true;
    paintingWindow = false;
}

}  // namespace

void Renderer::renderView(const View& view, QtGraphicsContext& context)
{
    FramePlan plan;
    PreparePass preparing{plan, nullptr};
    prepareTree(view, context.painter().deviceTransform(), preparing);
    renderTree(view, context, PaintPass{plan, nullptr});
}

int Renderer::bandCount(int width, int height)
{
    if (bandCountOverride_ > 0) return bandCountOverride_;
    const qint64 pixels = static_cast<qint64>(std::max(0, width)) * std::max(0, height);
    return static_cast<int>(std::clamp<qint64>(pixels / kPixelsPerBand, 1, mostBands()));
}

int Renderer::mostBands()
{
    if (bandCountOverride_ > 0) return bandCountOverride_;
    if (!windowPainted()) return 1;
    static const int cores = std::max(1, QThread::idealThreadCount());
    return std::min(cores * kBandsPerCore, kMostBands);
}

Rect Renderer::opaqueArea(const Window& window)
{
    constexpr int kDepth = 6;
    const RoundedRect found = largestCover(window, AffineTransform::identity(), {window.presentedBounds()}, kDepth);
    return found.rect.isEmpty() ? Rect() : insideCorners(found.rect, found.radius);
}

void Renderer::renderWindow(Window& window, QtGraphicsContext& context)
{
    renderWindowCulled(window, context, nullptr);
}

void Renderer::renderWindow(Window& window, QtGraphicsContext& context, const Damage& area)
{
    if (area.isEmpty()) return;
    renderWindowCulled(window, context, &area);
}

QImage QtGraphicsContext::renderToImage(Window& window, double pixelRatio)
{
    window.layoutIfNeeded();
    const Rect bounds = window.bounds();
    const int width = std::max(1, static_cast<int>(std::ceil(bounds.width() * pixelRatio - 1e-6)));
    const int height = std::max(1, static_cast<int>(std::ceil(bounds.height() * pixelRatio - 1e-6)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(pixelRatio, pixelRatio);
    QtGraphicsContext context(painter);
    Renderer::renderWindow(window, context);
    return image;
}

}  // namespace platform
