#include "Platform/UI/Graphics/Bitmap.h"

#include <QPainter>

#include "Platform/UI/Graphics/QtBitmap.h"
#include "Platform/UI/Graphics/QtGeometry.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

Bitmap Bitmap::draw(int width, int height, const AffineTransform& userToPixels,
                    const std::function<void(GraphicsContext&)>& draw, int bands)
{
    if (width <= 0 || height <= 0) return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.setTransform(toQTransform(userToPixels));
        QtGraphicsContext context(painter);
        if (bands > 1) {
            context.paintInBands(bands, [&](QtGraphicsContext& band) { draw(band); });
        } else {
            draw(context);
        }
    }
    return toBitmap(std::move(image));
}

Bitmap Bitmap::tinted(const Color& color) const
{
    if (isEmpty() || color == Color::white()) return *this;
    // Pixel by pixel rather than with a painter: on the main thread Qt would hand the fill
    // to its pool in pieces.
    QImage image = toQImage(*this).copy();
    const QRgb tint = qPremultiply(toQColor(color).rgba());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const unsigned alpha = qAlpha(row[x]);
            row[x] = qRgba(qRed(tint) * alpha / 255, qGreen(tint) * alpha / 255, qBlue(tint) * alpha / 255,
                           qAlpha(tint) * alpha / 255);
        }
    }
    return toBitmap(std::move(image));
}

int Bitmap::width() const
{
    return toQImage(*this).width();
}

int Bitmap::height() const
{
    return toQImage(*this).height();
}

std::size_t Bitmap::byteCount() const
{
    return static_cast<std::size_t>(toQImage(*this).sizeInBytes());
}

}  // namespace platform
