/*
 * Draws one image, placed in the view's bounds by the content mode. One placement calculation
 * serves both drawing and the reported drawing extent, so the two agree even when the image
 * overflows the bounds. Setters skip equal values and otherwise request a redraw; only an image of
 * another size also invalidates the intrinsic size.
 */
#include "Platform/UI/Controls/ImageView.h"

#include <algorithm>

#include "Platform/UI/Graphics/GraphicsContext.h"

namespace platform {

ImageView::ImageView()
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Image image) : ImageView()
{
    image_ = std::move(image);
}

void ImageView::setImage(Image image)
{
    if (image == image_) return;
    const bool sizeChanged = image.size() != image_.size();
    image_ = std::move(image);
    if (sizeChanged) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void ImageView::setImageNamed(std::string_view name)
{
    setImage(Image::named(name));
}

void ImageView::setContentMode(ContentMode mode)
{
    if (mode == contentMode_) return;
    contentMode_ = mode;
    // The intrinsic size is the image's natural size in every mode, so only the drawing changes.
    setNeedsDisplay();
}

void ImageView::setTintColor(std::optional<Color> color)
{
    if (color == tintColor_) return;
    tintColor_ = color;
    setNeedsDisplay();
}

Rect ImageView::imageRect() const
{
    const Size natural = image_.size();
    // Returning here keeps an empty image out of the divisions by its natural size in
    // `imageRectIn`.
    if (image_.isEmpty()) return {};
    return imageRectIn(presentedBounds(), natural);
}

// For a 200 × 100 image in 100 × 100 bounds, fitting takes the smaller ratio, 0.5, and gives 100 ×
// 50 starting at y 25. Filling takes the larger, 1, and gives 200 × 100 starting at x -50,
// overflowing on both sides.
Rect ImageView::imageRectIn(const Rect& bounds, Size natural) const
{
    auto centred = [&](double width, double height) {
        return Rect{bounds.midX() - width / 2, bounds.midY() - height / 2, width, height};
    };
    switch (contentMode_) {
        case ContentMode::ScaleToFill:
            return bounds;
        case ContentMode::ScaleAspectFit: {
            const double scale = std::min(bounds.width() / natural.width, bounds.height() / natural.height);
            return centred(natural.width * scale, natural.height * scale);
        }
        case ContentMode::ScaleAspectFill: {
            const double scale = std::max(bounds.width() / natural.width, bounds.height() / natural.height);
            return centred(natural.width * scale, natural.height * scale);
        }
        case ContentMode::Center:
            return centred(natural.width, natural.height);
    }
    return bounds;
}

Size ImageView::intrinsicContentSize() const
{
    return image_.size();
}

Rect ImageView::drawingExtent() const
{
    const Rect bounds = presentedBounds();
    if (image_.isEmpty()) return bounds;
    const Rect image = imageRect();
    // The union of bounds and image: in the filling example above it runs from x -50 to 150, so
    // the overflow is included.
    const double left = std::min(bounds.minX(), image.minX()), top = std::min(bounds.minY(), image.minY());
    return {left, top, std::max(bounds.maxX(), image.maxX()) - left, std::max(bounds.maxY(), image.maxY()) - top};
}

void ImageView::drawContent(GraphicsContext& context) const
{
    if (image_.isEmpty()) return;
    // A limit of 0 or less draws the stored image as it is; a positive one leaves `image_` itself
    // unchanged.
    const Image& shown = maximumRasterScale_ > 0 ? image_.withMaximumRasterScale(maximumRasterScale_) : image_;
    context.drawImage(shown, imageRect(), tintColor_);
}

void ImageView::setMaximumRasterScale(double scale)
{
    if (scale == maximumRasterScale_) return;
    maximumRasterScale_ = scale;
    setNeedsDisplay();
}

}  // namespace platform
