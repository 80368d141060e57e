#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

class GraphicsContext;

// Pixels made once, at device resolution, and then only drawn: a label's text image, an
// image asset's raster. Immutable and shared by every copy, so that several threads may
// draw one bitmap at once. An empty bitmap draws nothing.
class Bitmap {
public:
    Bitmap() = default;

    // A transparent bitmap of `width` × `height` pixels with what `draw` paints on it, in
    // user space mapped to the pixels by `userToPixels`; empty when the size is empty or
    // the pixels cannot be allocated. Made on the thread that calls it, or with `bands`
    // above 1 in that many horizontal bands on the pool's threads at once (`draw` then runs
    // once a band, clipped to it, and must only read what it draws).
    [[nodiscard]] static Bitmap draw(int width, int height, const AffineTransform& userToPixels,
                                     const std::function<void(GraphicsContext&)>& draw, int bands = 1);

    // This bitmap's coverage in `color`: every pixel `color` at the pixel's alpha (a text
    // drawn in white becomes the same text drawn in `color`); this bitmap itself for white.
    [[nodiscard]] Bitmap tinted(const Color& color) const;

    [[nodiscard]] bool isEmpty() const { return !data_; }
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;
    [[nodiscard]] std::size_t byteCount() const;

    // The pixels, for the Qt side (QtBitmap.h).
    struct Data;
    explicit Bitmap(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    [[nodiscard]] const Data* data() const { return data_.get(); }

private:
    std::shared_ptr<const Data> data_;
};

}  // namespace platform
