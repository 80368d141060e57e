#pragma once

#include <optional>
#include <string_view>

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/Image.h"

namespace platform {

// How an image view places its image in its bounds.
enum class ContentMode {
    ScaleToFill,      // stretched to the bounds
    ScaleAspectFit,   // as large as fits whole, centred
    ScaleAspectFill,  // as small as covers the bounds, centred (overflows unless clipped)
    Center,           // natural size, centred
};

// Shows one image. An empty image (a missing asset) shows nothing. Takes no touches by
// default (user interaction off).
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Image image);

    [[nodiscard]] std::string typeName() const override { return "ImageView"; }

    [[nodiscard]] const Image& image() const { return image_; }
    void setImage(Image image);
    // `Image::named(name)`.
    void setImageNamed(std::string_view name);

    [[nodiscard]] ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    // Template and automatic images are drawn as silhouettes in this colour; nothing
    // draws every image in its own colours.
    [[nodiscard]] const std::optional<Color>& tintColor() const { return tintColor_; }
    // The image is drawn with `Image::withMaximumRasterScale(scale)`; 0 for none.
    void setMaximumRasterScale(double scale);
    [[nodiscard]] double maximumRasterScale() const { return maximumRasterScale_; }
    void setTintColor(std::optional<Color> color);

    // Where the image lands in the bounds coordinates (empty for an empty image).
    [[nodiscard]] Rect imageRect() const;

    // The image's natural size; 0 × 0 without an image.
    [[nodiscard]] Size intrinsicContentSize() const override;

    void drawContent(GraphicsContext& context) const final;
    [[nodiscard]] Rect drawingExtent() const override;

private:
    [[nodiscard]] Rect imageRectIn(const Rect& bounds, Size natural) const;

    Image image_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::optional<Color> tintColor_;
    double maximumRasterScale_ = 0;
};

}  // namespace platform
