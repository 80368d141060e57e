#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Platform/UI/Graphics/BezierPath.h"
#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

class Bitmap;
class Font;
class Image;
class TextLines;

enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };

// How `showText` paints glyphs: filled with the fill colour, outlined along their edges
// with the stroke colour and line width, or both (the outline first, the fill over it).
enum class TextDrawingMode { Fill, Stroke, FillStroke };

enum class TextAlignment { Left, Center, Right };

// One colour stop of a gradient, at a location from 0 to 1.
struct GradientStop {
    double location = 0;
    Color color;
};

// The canvas a view draws its content on, in the view's bounds coordinates (points).
// It works like a 2D graphics context: a current transform and clip, a graphics state
// (fill and stroke colours, line width, join and cap, text drawing mode, alpha) saved and
// restored as a stack, and operations that paint paths, rectangles, gradients, images
// and text with that state. The backend it draws on (Qt's raster painter) stays behind
// it; the renderer hands one to each `View::drawContent` with the state saved around
// the call.
//
// A frame uses two kinds: before painting, on the main thread, `View::prepareContent`
// gets a preparing context that paints nothing but has the transform of the paint to come
// and makes the rasters of the images drawn on it (`isPreparing`); then the painting
// contexts of the frame's bands, on pool threads, draw only what was prepared (an image
// whose raster was not prepared draws nothing there).
//
// Colours are sRGB, multiplied by the alpha; nothing is drawn outside the clip.
class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // --- State ---------------------------------------------------------------------
    // Pushes the whole graphics state (transform, clip, colours, line and text settings,
    // alpha); `restore` pops it. Every save needs its restore.
    virtual void save() = 0;
    virtual void restore() = 0;

    // --- Transform -----------------------------------------------------------------
    virtual void translate(double x, double y) = 0;
    virtual void scale(double sx, double sy) = 0;
    virtual void rotate(double radians) = 0;
    // Applies `transform` before the current one (user space to the current space).
    virtual void concatenate(const AffineTransform& transform) = 0;
    // From user space to device pixels.
    [[nodiscard]] virtual AffineTransform deviceTransform() const = 0;

    // --- Clip ----------------------------------------------------------------------
    // Intersects the clip with the rectangle or path (anti-aliased), in user space.
    virtual void clipToRect(const Rect& rect) = 0;
    virtual void clipToPath(const BezierPath& path) = 0;
    // The bounding box of the clip in user space; nothing when nothing clips.
    [[nodiscard]] virtual std::optional<Rect> clipBoundingBox() const = 0;

    // --- Graphics state ------------------------------------------------------------
    virtual void setFillColor(const Color& color) = 0;
    virtual void setStrokeColor(const Color& color) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void setLineJoin(LineJoin join) = 0;
    virtual void setLineCap(LineCap cap) = 0;
    virtual void setTextDrawingMode(TextDrawingMode mode) = 0;
    // Multiplies every later paint by `alpha`, on top of the alpha already in force.
    virtual void setAlpha(double alpha) = 0;
    [[nodiscard]] virtual double alpha() const = 0;

    // --- Painting ------------------------------------------------------------------
    virtual void fillRect(const Rect& rect) = 0;
    virtual void fillPath(const BezierPath& path) = 0;
    virtual void strokePath(const BezierPath& path) = 0;
    // Fills `path` with the linear gradient from `start` to `end` (user space); outside
    // the stops the end colours extend.
    virtual void fillLinearGradient(const BezierPath& path, Point start, Point end,
                                    const std::vector<GradientStop>& stops) = 0;
    // Draws `image` stretched into `rect`, rasterised at this context's device scale;
    // with a tint, a tintable image is drawn as a silhouette in that colour.
    virtual void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint = std::nullopt) = 0;
    // Draws one line of `text` in `font` inside `rect`, aligned horizontally and at the
    // top of the rect, with the text drawing mode (fill and stroke colours).
    virtual void showText(std::string_view text, const Font& font, const Rect& rect, TextAlignment alignment) = 0;
    // Draws laid-out `lines` with the top-left corner of their block at `origin`, with the
    // text drawing mode: filled with the fill colour, outlined with the stroke colour,
    // line width, join and cap (the outline needs lines made with their outlines), or
    // both, the outline first.
    virtual void showTextLines(const TextLines& lines, Point origin) = 0;
    // Draws `bitmap` stretched into `rect` (user space), smoothly resampled.
    virtual void drawBitmap(const Bitmap& bitmap, const Rect& rect) = 0;
    // Draws `bitmap` pixel for pixel with its top-left pixel on the device pixel (`x`, `y`),
    // whatever the current transform (the clip and alpha still apply).
    virtual void drawBitmapOnDevicePixels(const Bitmap& bitmap, int x, int y) = 0;

    // Whether this context prepares a frame instead of painting it: it paints nothing,
    // and drawing code makes here what its painting will read.
    [[nodiscard]] virtual bool isPreparing() const { return false; }

protected:
    GraphicsContext() = default;
};

}  // namespace platform
