#pragma once

#include <QImage>

class QPainter;
class QPainterPath;

namespace platform {

class View;
class Window;
struct Rect;

// Draws view trees with QPainter, in points, using the presented (animated) values.
//
// Each view is drawn as: its presented transform; clipping to its rounded bounds
// (anti-aliased, when it clips to bounds) and to its mask path; the background colour
// filling the rounded bounds; the gradient layers; the border inside the bounds; its
// own content (`View::drawContent`); then its subviews in drawing order. Hidden views
// and views with an alpha of about 0 are skipped. A translucent view that draws more
// than one thing is drawn into a transparent layer first and composited with its alpha,
// so that overlapping children do not show through one another.
class Renderer {
public:
    // Draws `window`'s tree in window points. The caller has scaled `painter` to the
    // device pixels (by `pixelRatio`) and owns the paint device; nothing is cleared.
    static void renderWindow(Window& window, QPainter& painter, double pixelRatio);

    // Runs the window's layout pass, then draws it into a new transparent image of its
    // size in points times `pixelRatio`.
    [[nodiscard]] static QImage renderToImage(Window& window, double pixelRatio);

    // Draws one subtree with `view`'s bounds coordinates as the painter's coordinates.
    static void renderView(const View& view, QPainter& painter);

    // The rectangle with its corners rounded by `radius` (clamped to half the shorter
    // side), as the renderer fills and clips views.
    [[nodiscard]] static QPainterPath roundedRectPath(const Rect& rect, double radius);
};

}  // namespace platform
