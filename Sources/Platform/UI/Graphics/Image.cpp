#include "Platform/UI/Graphics/Image.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Contract.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Graphics/PaintPhase.h"
#include "Platform/UI/Graphics/QtBitmap.h"
#include "Platform/UI/Graphics/QtGeometry.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

struct Image::Data {
    std::unique_ptr<QSvgRenderer> svg;
    QImage bitmap;
    Size size;
    std::string name;  // the asset's file name without its extension
    // A hash of the SVG document's bytes, for the raster cache; 0 for bitmaps.
    std::uint64_t contentKey = 0;

    struct Raster {
        int width;
        int height;
        QRgb tint;  // 0 for none
        Bitmap bitmap;
    };
    // The last few rasterisations: a view drawn frame after frame at one size is
    // rasterised once. Written only while a frame is prepared.
    mutable std::deque<Raster> rasters;

    [[nodiscard]] const Raster* find(int width, int height, QRgb tint) const;
    // The raster of `tint` nearest in size to `width` x `height`: the smallest that is no
    // smaller, else the largest; nullptr when there is none of that tint.
    [[nodiscard]] const Raster* findNearest(int width, int height, QRgb tint) const;
    void makeRaster(int width, int height, const std::optional<Color>& tint) const;
};

namespace {

// --- Rasters kept across launches ----------------------------------------------------------

std::optional<std::filesystem::path>& rasterCacheFolder()
{
    static std::optional<std::filesystem::path> folder;
    return folder;
}

// FNV-1a, 64 bits: a key, not a defence (the folder is the user's own).
std::uint64_t hashBytes(const char* bytes, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull)
{
    for (std::size_t index = 0; index < size; ++index) {
        hash ^= static_cast<unsigned char>(bytes[index]);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// What a cache file starts with; the pixels follow, row after row.
struct RasterHeader {
    char magic[4] = {'Z', 'R', 'S', 'T'};
    std::uint32_t version = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::uint32_t bytesPerLine = 0;
};

std::filesystem::path rasterFile(std::uint64_t contentKey, int width, int height)
{
    // The renderer is part of the key: another Qt may draw the same document otherwise.
    const std::string renderer = qVersion();
    const std::uint64_t key = hashBytes(renderer.data(), renderer.size(), contentKey);
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.raster", static_cast<unsigned long long>(key), width, height);
    return *rasterCacheFolder() / name;
}

// Read while a frame is prepared; a file that is no whole raster
// of this size is drawn again, with a console line when it is no regular file.
std::optional<QImage> readCachedRaster(std::uint64_t contentKey, int width, int height)
{
    const std::filesystem::path path = rasterFile(contentKey, width, height);
    // Four bytes a pixel at most, and rows of the size Qt gives them.
    const std::size_t largest = sizeof(RasterHeader) + static_cast<std::size_t>(width) * height * 4;
    std::string problem;
    auto file = ReadableFile::open(path, largest, &problem);
    if (!problem.empty()) {
        MainQueue::postToMain(
            [line = "Image: ignoring the cached raster " + path.string() + ": " + problem] { Console::print(line); });
    }
    if (!file) return std::nullopt;
    RasterHeader header;
    const RasterHeader expected;
    if (!file->read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.magic, expected.magic, sizeof header.magic) != 0 || header.version != expected.version ||
        header.width != static_cast<std::uint32_t>(width) || header.height != static_cast<std::uint32_t>(height) ||
        (header.format != QImage::Format_RGB32 && header.format != QImage::Format_ARGB32_Premultiplied)) {
        return std::nullopt;
    }
    QImage image(width, height, static_cast<QImage::Format>(header.format));
    if (image.isNull() || static_cast<std::uint32_t>(image.bytesPerLine()) != header.bytesPerLine) return std::nullopt;
    const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
    if (file->size() != sizeof header + bytes) return std::nullopt;
    if (!file->read(reinterpret_cast<char*>(image.bits()), bytes)) return std::nullopt;
    return image;
}

// Keeps the newest files of the folder.
void pruneRasterCache(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".raster") files.emplace_back(entry.last_write_time(error), entry.path());
    }
    if (files.size() <= Image::kCachedRasters) return;
    std::sort(files.begin(), files.end());
    for (std::size_t index = 0; index + Image::kCachedRasters < files.size(); ++index) {
        std::filesystem::remove(files[index].second, error);
    }
}

// Written after the frame that drew it (the write is no part of the frame), atomically,
// so that a reader never meets half a file.
void writeCachedRaster(std::uint64_t contentKey, const QImage& image)
{
    if (!savesFiles()) return;
    const std::filesystem::path file = rasterFile(contentKey, image.width(), image.height());
    MainQueue::main().post([file, image] {
        RasterHeader header;
        header.width = static_cast<std::uint32_t>(image.width());
        header.height = static_cast<std::uint32_t>(image.height());
        header.format = static_cast<std::uint32_t>(image.format());
        header.bytesPerLine = static_cast<std::uint32_t>(image.bytesPerLine());
        if (writeCacheFileAtomically(file, {std::string_view(reinterpret_cast<const char*>(&header), sizeof header),
                                            std::string_view(reinterpret_cast<const char*>(image.constBits()),
                                                             static_cast<std::size_t>(image.sizeInBytes()))})) {
            pruneRasterCache(file.parent_path());
        }
    });
}

// Named images by bundle and name. An entry holds its image only while some Image uses
// it, so that its file and rasters go with the last screen that showed it; a name that
// failed stays failed (one console line per name).
struct NamedEntry {
    std::weak_ptr<const Image::Data> data;
    bool failed = false;
};

std::map<std::string, NamedEntry>& namedCache()
{
    static std::map<std::string, NamedEntry> cache;
    return cache;
}

std::shared_ptr<const Image::Data> load(const std::filesystem::path& path)
{
    std::string problem;
    const auto contents = readFile(path, Image::kMaximumFileBytes, &problem);
    if (!contents) {
        Console::print("Image: cannot read the image file " + path.string() + ": " +
                       (problem.empty() ? "it is missing" : problem));
        return nullptr;
    }
    auto data = std::make_shared<Image::Data>();
    data->name = path.stem().string();
    const QByteArray bytes = QByteArray::fromRawData(contents->data(), static_cast<qsizetype>(contents->size()));
    if (path.extension() == ".svg") {
        data->svg = std::make_unique<QSvgRenderer>(bytes);
        data->contentKey = hashBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (!data->svg->isValid()) {
            Console::print("Image: cannot read the SVG file " + path.string());
            return nullptr;
        }
        QSizeF size = data->svg->viewBoxF().size();
        if (size.isEmpty()) size = data->svg->defaultSize();
        data->size = {size.width(), size.height()};
    } else {
        data->bitmap = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (data->bitmap.isNull()) {
            Console::print("Image: cannot read the image file " + path.string());
            return nullptr;
        }
        data->size = {static_cast<double>(data->bitmap.width()), static_cast<double>(data->bitmap.height())};
    }
    if (data->size.width <= 0 || data->size.height <= 0) {
        Console::print("Image: the image file " + path.string() + " has no size");
        return nullptr;
    }
    return data;
}

bool isOpaque(const QImage& image)
{
    // Premultiplied ARGB32: every alpha byte is 0xff exactly when the AND of all pixels
    // has it; a row at a time, so that the loop vectorises and stops early.
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xffffffffu;
        for (int x = 0; x < width; ++x) all &= row[x];
        if (qAlpha(all) != 255) return false;
    }
    return true;
}

}  // namespace

const Image::Data::Raster* Image::Data::find(int width, int height, QRgb tint) const
{
    for (const Raster& cached : rasters) {
        if (cached.width == width && cached.height == height && cached.tint == tint) return &cached;
    }
    return nullptr;
}

const Image::Data::Raster* Image::Data::findNearest(int width, int height, QRgb tint) const
{
    const Raster* smallestCovering = nullptr;
    const Raster* largest = nullptr;
    for (const Raster& cached : rasters) {
        if (cached.tint != tint) continue;
        const auto pixels = [](const Raster& raster) {
            return static_cast<std::int64_t>(raster.width) * raster.height;
        };
        if (cached.width >= width && cached.height >= height &&
            (!smallestCovering || pixels(cached) < pixels(*smallestCovering))) {
            smallestCovering = &cached;
        }
        if (!largest || pixels(cached) > pixels(*largest)) largest = &cached;
    }
    return smallestCovering ? smallestCovering : largest;
}

void Image::Data::makeRaster(int width, int height, const std::optional<Color>& tint) const
{
    const QRgb tintKey = tint ? toQColor(*tint).rgba() : 0;
    const bool cacheable =
        svg && !tint && rasterCacheFolder() && static_cast<std::int64_t>(width) * height >= kMinimumCachedPixels;
    if (cacheable) {
        if (auto cached = readCachedRaster(contentKey, width, height)) {
            if (rasters.size() >= kRastersPerImage) rasters.pop_front();
            rasters.push_back({width, height, tintKey, toBitmap(std::move(*cached))});
            return;
        }
    }
    QImage image;
    if (!svg && !tint) {
        // A bitmap at another size is its smooth rescale, made once (no second copy).
        image = bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    } else {
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (svg) {
            svg->render(&painter, QRectF(0, 0, width, height));
        } else {
            painter.drawImage(QRectF(0, 0, width, height),
                              bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        if (tint) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(0, 0, width, height), toQColor(*tint));
        }
    }
    // An opaque raster (a photograph, a full-screen background) is kept without alpha:
    // Qt then copies its rows instead of blending every pixel.
    if (isOpaque(image)) image.convertTo(QImage::Format_RGB32);
    if (cacheable) writeCachedRaster(contentKey, image);
    if (rasters.size() >= kRastersPerImage) rasters.pop_front();
    rasters.push_back({width, height, tintKey, toBitmap(std::move(image))});
}

void Image::setRasterCacheFolder(std::optional<std::filesystem::path> folder)
{
    rasterCacheFolder() = std::move(folder);
}

Image Image::named(std::string_view name)
{
    const Bundle& bundle = Bundle::main();
    const std::string key = bundle.root().string() + "\n" + std::string(name);
    NamedEntry& entry = namedCache()[key];
    Image image;
    if (entry.failed) return image;
    image.data_ = entry.data.lock();
    if (image.data_) return image;
    if (auto path = bundle.imagePath(name)) {
        image.data_ = load(*path);
    } else {
        Console::print("Image: no image asset named \"" + std::string(name) + "\"");
    }
    entry.failed = !image.data_;
    entry.data = image.data_;
    return image;
}

Image Image::fromData(std::string_view bytes, std::string name)
{
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    auto loaded = std::make_shared<Image::Data>();
    loaded->name = std::move(name);
    const QByteArray head = data.left(512).trimmed();
    if (head.startsWith("<")) {
        loaded->svg = std::make_unique<QSvgRenderer>(data);
        loaded->contentKey = hashBytes(data.constData(), static_cast<std::size_t>(data.size()));
        if (!loaded->svg->isValid()) return {};
        QSizeF size = loaded->svg->viewBoxF().size();
        if (size.isEmpty()) size = loaded->svg->defaultSize();
        loaded->size = {size.width(), size.height()};
    } else {
        loaded->bitmap = QImage::fromData(data).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (loaded->bitmap.isNull()) return {};
        loaded->size = {static_cast<double>(loaded->bitmap.width()), static_cast<double>(loaded->bitmap.height())};
    }
    if (loaded->size.width <= 0 || loaded->size.height <= 0) return {};
    Image image;
    image.data_ = std::move(loaded);
    return image;
}

Image Image::fromFile(const std::filesystem::path& path)
{
    Image image;
    if (pathExists(path)) {
        image.data_ = load(path);
    } else {
        Console::print("Image: no image file " + path.string());
    }
    return image;
}

std::string Image::name() const
{
    return data_ ? data_->name : std::string();
}

Size Image::size() const
{
    return data_ ? data_->size : Size{};
}

Image Image::withMaximumRasterScale(double scale) const
{
    Image image = *this;
    image.maximumRasterScale_ = scale > 0 ? scale : 0;
    return image;
}

Image Image::withRenderingMode(ImageRenderingMode mode) const
{
    Image image = *this;
    image.renderingMode_ = mode;
    return image;
}

namespace {

struct RasterSize {
    int width = 0;
    int height = 0;
};

// The raster's pixels for drawing into `rect` with `userToDevice`, at most `maximumScale`
// device pixels per point when that is above 0.
RasterSize rasterSize(const AffineTransform& userToDevice, const Rect& rect, double maximumScale)
{
    double scaleX = std::hypot(userToDevice.a, userToDevice.b);
    double scaleY = std::hypot(userToDevice.c, userToDevice.d);
    if (maximumScale > 0) {
        scaleX = std::min(scaleX, maximumScale);
        scaleY = std::min(scaleY, maximumScale);
    }
    // Beyond this a raster would cost more memory than any screen shows.
    constexpr int kMaxPixels = 8192;
    return {std::clamp(static_cast<int>(std::ceil(rect.width() * scaleX - 1e-6)), 1, kMaxPixels),
            std::clamp(static_cast<int>(std::ceil(rect.height() * scaleY - 1e-6)), 1, kMaxPixels)};
}

}  // namespace

void Image::prepare(const AffineTransform& userToDevice, const Rect& rect, const std::optional<Color>& tint,
                    bool inMotion) const
{
    if (!data_ || rect.isEmpty()) return;
    const RasterSize size = rasterSize(userToDevice, rect, maximumRasterScale_);
    const std::optional<Color> silhouette = isTintable() ? tint : std::nullopt;
    const QRgb tintKey = silhouette ? toQColor(*silhouette).rgba() : 0;
    if (data_->find(size.width, size.height, tintKey)) return;
    if (inMotion && data_->findNearest(size.width, size.height, tintKey)) return;
    if (!ZARVISH_EXPECTS(!PaintPhase::isPainting(), "image rasters are made while a frame is prepared")) return;
    // Decoded and scaled on one pool thread: from the main thread Qt would cut the work up.
    QtGraphicsContext::runOnPoolThread([&] { data_->makeRaster(size.width, size.height, silhouette); });
}

Bitmap Image::preparedRaster(const AffineTransform& userToDevice, const Rect& rect,
                             const std::optional<Color>& tint) const
{
    if (!data_ || rect.isEmpty()) return {};
    const RasterSize size = rasterSize(userToDevice, rect, maximumRasterScale_);
    const std::optional<Color> silhouette = isTintable() ? tint : std::nullopt;
    const QRgb tintKey = silhouette ? toQColor(*silhouette).rgba() : 0;
    const Data::Raster* raster = data_->find(size.width, size.height, tintKey);
    if (!raster) raster = data_->findNearest(size.width, size.height, tintKey);
    return raster ? raster->bitmap : Bitmap();
}

}  // namespace platform
