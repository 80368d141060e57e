#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Geometry.h"
#include "Platform/UI/Graphics/GradientLayer.h"

namespace platform {

class View;

// The image that a rasterized view's subtree was rendered into (`View::setShouldRasterize`),
// with what its pixels were made from. The view owns it; the renderer makes and draws it.
//
// Every layer's image counts against one budget shared by all of them, room for three
// phone-sized cards at pixel ratio 3 (the card on top, the one under it and one still
// flying off): a layer whose image would not fit keeps none, and its view is drawn
// directly. Made and counted while a frame is prepared, on the main thread; a frame's
// bands only read the image.
class QtRasterizedLayer {
public:
    // What all layers' images may hold together.
    static constexpr std::size_t kBudgetBytes = std::size_t{24} << 20;

    // Everything the image's pixels depend on.
    struct Key {
        // Device pixels per point of the view's bounds coordinates.
        double scale = 0;
        // The view's own appearance (its transform and alpha are applied when it is drawn).
        Rect bounds;
        Color background;
        std::vector<GradientLayer> gradients;
        double borderWidth = 0;
        Color border;
        double cornerRadius = 0;
        bool clipsToBounds = false;
        // The display generations of every view below it, with their identities, hashed.
        std::uint64_t subviews = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // The key of `view` drawn at `scale`.
    [[nodiscard]] static Key keyFor(const View& view, double scale);

    QtRasterizedLayer() = default;
    ~QtRasterizedLayer();
    QtRasterizedLayer(const QtRasterizedLayer&) = delete;
    QtRasterizedLayer& operator=(const QtRasterizedLayer&) = delete;

    // Whether the image is there and was made for `key`.
    [[nodiscard]] bool holds(const Key& key) const { return !image_.isNull() && key_ == key; }
    // Drops the image, which no longer matches `key`, and says whether one should be made
    // for `key` now. A subtree that changes on every frame (its image was drawn only on the
    // frame it was made) is drawn directly until a key lasts two frames running, so that an
    // animation inside it does not pay for an image per frame.
    [[nodiscard]] bool shouldMake(const Key& key);
    // A new transparent image of `size` device pixels, when the budget has room for it;
    // a null image otherwise.
    [[nodiscard]] QImage allocate(QSize size);
    // Keeps `image`, made by `allocate`, for `key`: `extent` is the area of the view's
    // bounds coordinates it covers and `phase` the fraction of a device pixel where that
    // area's origin fell when it was made (the image's pixel (0, 0) starts at `phase`).
    void store(const Key& key, QImage image, const QRectF& extent, QPointF phase);
    void release();

    [[nodiscard]] const QImage& image() const { return image_; }
    [[nodiscard]] const QRectF& extent() const { return extent_; }
    [[nodiscard]] QPointF phase() const { return phase_; }
    // Counts a draw of the image.
    void didDraw() { ++draws_; }

    // What every layer's image holds now, in bytes.
    [[nodiscard]] static std::size_t bytesHeld();

private:
    Key key_;
    QImage image_;
    QRectF extent_;
    QPointF phase_;
    int draws_ = 0;
    bool unsteady_ = false;
    Key pending_;
};

}  // namespace platform
