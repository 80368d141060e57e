#pragma once

#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

class Damage;
class QtGraphicsContext;
class View;
class Window;

// Draws view trees on Qt's raster painter (a QtGraphicsContext, which hands each view's
// `drawContent` its GraphicsContext), in points, using the presented (animated) values.
//
// A window's frame has two phases. On the calling (main) thread the renderer walks the
// tree and prepares what painting will read: each view's content for the transform it will
// be painted with (`View::prepareContent`), the images of rasterized views, and which
// subtrees are covered. Then the damage is painted in horizontal bands of the target, each
// on a pool thread (`QtGraphicsContext::paintInBands`), reading only what was prepared.
//
// Each view is drawn as: its presented transform; clipping to its rounded bounds
// (anti-aliased, when it clips to bounds) and to its mask path; the background colour
// filling the rounded bounds; the gradient layers; the border inside the bounds; its
// own content (`View::drawContent`); then its subviews in drawing order. Hidden views
// and views with an alpha of about 0 are skipped. A translucent view that draws more
// than one thing is drawn into a transparent layer first and composited with its alpha,
// so that overlapping children do not show through one another. A subtree that lies
// wholly under the opaque background of a view drawn later (a sibling of it or of an
// ancestor, unrounded, at full alpha, without rotation) is not drawn.
class Renderer {
public:
    // Draws `window`'s tree in window points. The caller has scaled `context` to the
    // device pixels and owns what it draws on; nothing is cleared. Contract: not called
    // while a window is painting (from a view's drawing code).
    static void renderWindow(Window& window, QtGraphicsContext& context);
    // Draws only what lies in `area` (window points): the caller has clipped `context` to
    // it (or to less) and took the window's damage (`Window::takeDamage`) after its layout
    // pass, with nothing changed since; subtrees whose shown extent misses `area` are
    // skipped.
    static void renderWindow(Window& window, QtGraphicsContext& context, const Damage& area);

    // Whether `view` paints at all: not hidden, and not transparent.
    [[nodiscard]] static bool isDrawn(const View& view);

    // An area, in window points, that `window`'s tree paints opaquely in every frame that
    // touches it (the largest opaque, unrounded background near the top of the tree drawn
    // without rotation or translucency), so that what lies under the tree there need not
    // be painted; empty when there is none.
    [[nodiscard]] static Rect opaqueArea(const Window& window);

    // Draws one subtree with `view`'s bounds coordinates as the context's coordinates,
    // preparing and painting on the calling thread.
    static void renderView(const View& view, QtGraphicsContext& context);

    // How many bands a frame paints `width` × `height` device pixels in: one for a small
    // damage, more for a larger one, up to a few a core and six in all.
    [[nodiscard]] static int bandCount(int width, int height);
    // The most bands anything is painted in at once.
    [[nodiscard]] static int mostBands();

private:
    friend class RendererTestApi;
    // Above 0: the band count of every frame, whatever its size.
    static inline int bandCountOverride_ = 0;
};

}  // namespace platform
