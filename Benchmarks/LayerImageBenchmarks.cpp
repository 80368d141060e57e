#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <numbers>

#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

// What a rasterized view costs per frame: the ways Qt's raster engine can draw a
// card-sized image of a subtree under a tilt at pixel ratio 3, and the card itself drawn
// tilted directly or from its rasterized layer.

using namespace platform;

namespace {

constexpr double kPixelRatio = 3;
constexpr double kTiltDegrees = 8;
const QSize kCardPixels(1107, 1800);  // a 369 x 600 point card
const QSize kScreenPixels(1179, 2556);

QImage cardImage()
{
    QImage image(kCardPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x11, 0x11, 0x11));
    painter.setPen(QPen(QColor(0xEE, 0x30, 0xFA), 12));
    painter.drawRoundedRect(QRectF(6, 6, kCardPixels.width() - 12, kCardPixels.height() - 12), 90, 90);
    return image;
}

// 0: through the tilt, resampled smoothly; 1: through the tilt, nearest pixel; 2: a copy
// rotated by QImage::transformed on every frame, then copied; 3: an image with its own pixel
// ratio drawn in points; 4: an upright copy on whole pixels (the floor).
enum class Way { SmoothRotated, PlainRotated, RotatedCopyEachFrame, OwnPixelRatio, UprightCopy };

void drawOnce(Way way, QImage& card, QImage& target, QPointF centre, const QTransform& tilt);

void onPoolThread(const std::function<void()>& work)
{
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

// One frame's drawing of the card image, tilted about its centre, onto a screen.
void BM_LayerImageDraw(benchmark::State& state)
{
    const auto way = static_cast<Way>(state.range(0));
    QImage card = cardImage();
    QImage target(kScreenPixels, QImage::Format_RGB32);
    target.fill(Qt::black);
    const QPointF centre(kScreenPixels.width() / 2.0, kScreenPixels.height() / 2.0);
    QTransform tilt;
    tilt.translate(centre.x(), centre.y());
    tilt.rotate(kTiltDegrees);
    tilt.translate(-card.width() / 2.0, -card.height() / 2.0);
    for (auto _ : state) {
        // On a thread of Qt's pool, as the renderer paints, so that Qt does not split the
        // fills across the pool.
        onPoolThread([&] { drawOnce(way, card, target, centre, tilt); });
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LayerImageDraw)->ArgName("way")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void drawOnce(Way way, QImage& card, QImage& target, QPointF centre, const QTransform& tilt)
{
    QPainter painter(&target);
    switch (way) {
        case Way::SmoothRotated:
            // What the renderer does: smooth resampling, anti-aliased edges.
            painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
            painter.setTransform(tilt);
            painter.drawImage(QPointF(0, 0), card);
            break;
        case Way::PlainRotated:
            painter.setTransform(tilt);
            painter.drawImage(QPointF(0, 0), card);
            break;
        case Way::RotatedCopyEachFrame: {
            const QImage rotated = card.transformed(QTransform().rotate(kTiltDegrees), Qt::SmoothTransformation);
            painter.drawImage(QPointF(centre.x() - rotated.width() / 2.0, centre.y() - rotated.height() / 2.0),
                              rotated);
            break;
        }
        case Way::OwnPixelRatio: {
            card.setDevicePixelRatio(kPixelRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(kPixelRatio, kPixelRatio);
            painter.translate(centre / kPixelRatio);
            painter.rotate(kTiltDegrees);
            painter.drawImage(QPointF(-card.width() / kPixelRatio / 2, -card.height() / kPixelRatio / 2), card);
            break;
        }
        case Way::UprightCopy:
            painter.drawImage(QPoint(36, 378), card);
            break;
    }
}

// A card of the game's kind (rounded, clipped, gradient border, large wrapped text) over
// a window, tilted, drawn directly (0) or from its rasterized layer (1).
void BM_TiltedCardFrame(benchmark::State& state)
{
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 393, 852});
    window->setBackgroundColor(Color::hex(0x111111));
    auto card = std::make_shared<View>();
    card->setFrame({12, 125, 369, 600});
    auto content = std::make_shared<View>();
    content->setFrame({0, 0, 369, 600});
    content->setCornerRadius(30);
    content->setClipsToBounds(true);
    GradientLayer rainbow;
    rainbow.colors = {Color::hex(0xFFFBDB), Color::hex(0xEE30FA), Color::hex(0x241EC9)};
    content->insertGradientLayer(rainbow);
    auto container = std::make_shared<View>();
    container->setFrame({4, 4, 361, 592});
    container->setBackgroundColor(Color::hex(0x111111));
    container->setCornerRadius(26);
    auto text = std::make_shared<Label>("has a favourite spoon and will defend it at every family dinner");
    text->setFont(Font::system(28, FontWeight::Bold));
    text->setTextColor(Color::white());
    text->setNumberOfLines(0);
    text->setFrame({16, 30, 290, 200});
    container->addSubview(text);
    content->addSubview(container);
    card->addSubview(content);
    window->addSubview(card);
    card->setShouldRasterize(state.range(0) != 0);

    QImage target(kScreenPixels, QImage::Format_RGB32);
    int frame = 0;
    for (auto _ : state) {
        const double progress = static_cast<double>(frame++ % 20) / 20;
        card->setTransform(AffineTransform::rotation(0.26 * progress)
                               .concatenating(AffineTransform::translation(200 * progress, 10 * progress)));
        window->layoutIfNeeded();
        QPainter painter(&target);
        painter.scale(kPixelRatio, kPixelRatio);
        QtGraphicsContext context(painter);
        Renderer::renderWindow(*window, context);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_TiltedCardFrame)->ArgName("rasterized")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
