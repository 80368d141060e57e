#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/UI/Graphics/Bitmap.h"
#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

// How an image is drawn when a tint colour is offered: automatic and template images
// become a single-colour silhouette in the tint; original images keep their colours.
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// An image asset: an SVG or PNG file, loaded once and shared by every copy. An empty
// image (a missing or unreadable asset) has no size and draws nothing.
class Image {
public:
    Image() = default;

    // The bundle's `Images/<name>.svg`, else `Images/<name>.png`
    // (`Bundle::main().imagePath`). A missing asset gives an empty image and one console
    // line per name.
    [[nodiscard]] static Image named(std::string_view name);
    // The image file at `path`. A missing or unreadable file (one that is no regular file
    // or above kMaximumFileBytes included) gives an empty image and a console line.
    [[nodiscard]] static Image fromFile(const std::filesystem::path& path);
    static constexpr std::size_t kMaximumFileBytes = 16 * 1024 * 1024;
    // Decodes an image held in memory (an SVG document, or a PNG or JPEG file), named
    // `name`. Bytes that are not a readable image give an empty image, without a console
    // line: the caller knows where the bytes came from and says so.
    [[nodiscard]] static Image fromData(std::string_view bytes, std::string name);

    [[nodiscard]] bool isEmpty() const { return !data_; }
    // The asset's name (its file name without the extension); empty for an empty image.
    [[nodiscard]] std::string name() const;
    // The natural size in points: the SVG's view box, or the PNG's size in pixels.
    [[nodiscard]] Size size() const;
    [[nodiscard]] ImageRenderingMode renderingMode() const { return renderingMode_; }
    [[nodiscard]] Image withRenderingMode(ImageRenderingMode mode) const;
    // This image rasterised at no more than `scale` device pixels per point, and drawn
    // scaled up from there: for artwork without edges (gradients, blurs), which then looks
    // the same at any pixel ratio (within a level or two per channel) and takes a fraction
    // of the memory of a full-resolution raster.
    [[nodiscard]] Image withMaximumRasterScale(double scale) const;
    [[nodiscard]] double maximumRasterScale() const { return maximumRasterScale_; }
    // Whether `tint` would turn this image into a silhouette.
    [[nodiscard]] bool isTintable() const { return renderingMode_ != ImageRenderingMode::AlwaysOriginal; }

    // The image is drawn stretched into a rect (user space) from a raster at the device
    // scale of `userToDevice`, so SVG stays sharp at any pixel ratio or view scale; with a
    // tint, a tintable image is drawn as a silhouette in that colour
    // (`GraphicsContext::drawImage`).
    //
    // Makes the raster for drawing into `rect` with `userToDevice` (decoding the SVG, or
    // reading it from the raster cache folder), unless it is there. `inMotion` (a frame
    // while something animates): an image that has a raster of the same tint at another
    // size is drawn from the nearest of them, resampled, and its own waits for a frame at
    // rest; an image that an animation scales would otherwise be decoded at every frame.
    // Contract: not while a frame paints (`PaintPhase`): rasters are made when a frame is
    // prepared.
    void prepare(const AffineTransform& userToDevice, const Rect& rect, const std::optional<Color>& tint,
                 bool inMotion = false) const;
    // The raster that `prepare` made or chose for the same arguments: the one of the size
    // drawn, else the nearest of the same tint; empty when there is none. Only reads: any
    // thread, while nothing prepares.
    [[nodiscard]] Bitmap preparedRaster(const AffineTransform& userToDevice, const Rect& rect,
                                        const std::optional<Color>& tint) const;

    // A folder where large SVG rasters are kept across launches, so that the next launch
    // reads the launch picture's pixels instead of drawing it again. Files are keyed by
    // the SVG's bytes, the raster's size and the renderer; at most kCachedRasters files
    // are kept (the oldest go). Nothing is cached until a folder is set; nullopt stops it.
    // A cached file that is no regular file is passed over with a console line, and
    // nothing is written in a process that saves no files (`savesFiles`).
    static void setRasterCacheFolder(std::optional<std::filesystem::path> folder);
    static constexpr std::size_t kCachedRasters = 12;
    // Rasters smaller than this many pixels are drawn again: reading them costs as much.
    static constexpr int kMinimumCachedPixels = 128 * 128;
    // How many rasters of one image (sizes, tints) are kept.
    static constexpr std::size_t kRastersPerImage = 6;

    // Two images are the same when they share their loaded file, mode and raster scale.
    friend bool operator==(const Image& a, const Image& b)
    {
        return a.data_ == b.data_ && a.renderingMode_ == b.renderingMode_ &&
               a.maximumRasterScale_ == b.maximumRasterScale_;
    }

    struct Data;

private:
    std::shared_ptr<const Data> data_;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
    double maximumRasterScale_ = 0;  // 0: none
};

}  // namespace platform
