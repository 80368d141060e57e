#include "Platform/UI/Graphics/Image.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <string>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UI/Graphics/QtGeometry.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

struct Image::Data {
    std::unique_ptr<QSvgRenderer> svg;
    QImage bitmap;
    Size size;
    std::string name;  // the asset's file name without its extension

    struct Raster {
        int width;
        int height;
        QRgb tint;  // 0 for none
        QImage image;
    };
    // The last few rasterisations: a view drawn frame after frame at one size is
    // rasterised once.
    mutable std::deque<Raster> rasters;
    static constexpr std::size_t kRasterCacheSize = 4;

    const QImage& raster(int width, int height, const std::optional<Color>& tint) const;
};

namespace {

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
    auto data = std::make_shared<Image::Data>();
    data->name = path.stem().string();
    const QString file = QString::fromStdString(path.string());
    if (path.extension() == ".svg") {
        data->svg = std::make_unique<QSvgRenderer>(file);
        if (!data->svg->isValid()) {
            Console::print("Image: cannot read the SVG file " + path.string());
            return nullptr;
        }
        QSizeF size = data->svg->viewBoxF().size();
        if (size.isEmpty()) size = data->svg->defaultSize();
        data->size = {size.width(), size.height()};
    } else {
        data->bitmap = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255) return false;
        }
    }
    return true;
}

}  // namespace

const QImage& Image::Data::raster(int width, int height, const std::optional<Color>& tint) const
{
    const QRgb tintKey = tint ? toQColor(*tint).rgba() : 0;
    for (const Raster& cached : rasters) {
        if (cached.width == width && cached.height == height && cached.tint == tintKey) return cached.image;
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
    if (rasters.size() >= kRasterCacheSize) rasters.pop_front();
    rasters.push_back({width, height, tintKey, std::move(image)});
    return rasters.back().image;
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
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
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

Image Image::withRenderingMode(ImageRenderingMode mode) const
{
    Image image = *this;
    image.renderingMode_ = mode;
    return image;
}

void Image::draw(GraphicsContext& context, const Rect& rect, const std::optional<Color>& tint) const
{
    if (!data_ || rect.isEmpty()) return;
    QPainter& painter = QtGraphicsContext::painterOf(context);
    const QTransform device = painter.deviceTransform();
    const double scaleX = std::hypot(device.m11(), device.m12());
    const double scaleY = std::hypot(device.m21(), device.m22());
    // Beyond this a raster would cost more memory than any screen shows.
    constexpr int kMaxPixels = 8192;
    const int width = std::clamp(static_cast<int>(std::ceil(rect.width() * scaleX - 1e-6)), 1, kMaxPixels);
    const int height = std::clamp(static_cast<int>(std::ceil(rect.height() * scaleY - 1e-6)), 1, kMaxPixels);
    const std::optional<Color> silhouette = isTintable() ? tint : std::nullopt;
    const QImage& raster = data_->raster(width, height, silhouette);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(toQRectF(rect), raster);
    painter.restore();
}

}  // namespace platform
