#pragma once

#include <vector>

#include "Platform/UI/Graphics/GraphicsContext.h"

namespace platform {

// The context a frame's preparing phase hands to `View::prepareContent`, on the main
// thread: it keeps the transform and alpha that painting will have and paints nothing;
// drawing an image on it makes the raster that the painting will draw.
class PreparingGraphicsContext final : public GraphicsContext {
public:
    // Starts with `userToDevice` as the transform from user space to device pixels.
    // `inMotion`: the frame is one of an animation, whose images may be drawn resampled
    // from rasters of other sizes (`Image::prepare`).
    explicit PreparingGraphicsContext(const AffineTransform& userToDevice, double alpha = 1, bool inMotion = false);

    [[nodiscard]] bool isPreparing() const override { return true; }

    void save() override;
    void restore() override;
    void translate(double x, double y) override;
    void scale(double sx, double sy) override;
    void rotate(double radians) override;
    void concatenate(const AffineTransform& transform) override;
    [[nodiscard]] AffineTransform deviceTransform() const override { return state_.transform; }
    void clipToRect(const Rect&) override {}
    void clipToPath(const BezierPath&) override {}
    [[nodiscard]] std::optional<Rect> clipBoundingBox() const override { return std::nullopt; }
    void setFillColor(const Color&) override {}
    void setStrokeColor(const Color&) override {}
    void setLineWidth(double) override {}
    void setLineJoin(LineJoin) override {}
    void setLineCap(LineCap) override {}
    void setTextDrawingMode(TextDrawingMode) override {}
    void setAlpha(double alpha) override;
    [[nodiscard]] double alpha() const override { return state_.alpha; }
    void fillRect(const Rect&) override {}
    void fillPath(const BezierPath&) override {}
    void strokePath(const BezierPath&) override {}
    void fillLinearGradient(const BezierPath&, Point, Point, const std::vector<GradientStop>&) override {}
    // Makes the raster of `image` for `rect` at this context's device scale.
    void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint) override;
    void showText(std::string_view, const Font&, const Rect&, TextAlignment) override {}
    void showTextLines(const TextLines&, Point) override {}
    void drawBitmap(const Bitmap&, const Rect&) override {}
    void drawBitmapOnDevicePixels(const Bitmap&, int, int) override {}

private:
    struct State {
        AffineTransform transform;
        double alpha = 1;
    };
    State state_;
    std::vector<State> saved_;
    bool inMotion_ = false;
};

}  // namespace platform
