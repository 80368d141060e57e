#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "App/Views/Card/CardScreenStage.h"
#include "Platform/Host/HostSurface.h"
#include "Platform/UI/Lists/CardStackView.h"

// A game played with real touches while every frame is painted as the host window paints
// it, in bands on the pool's threads: the thread-sanitizer build runs it to find races
// between preparing and painting, and every build checks that the frames it painted over
// one another show what a whole repaint shows.

using platform::HostSurface;
using platform::Point;
using platform::TouchPhase;

namespace {

constexpr int kSwipes = 200;
constexpr double kPixelRatio = 2;
constexpr platform::Milliseconds kFrame = 16;

// The window's surface with every frame painted on it.
class PaintedSurface {
public:
    explicit PaintedSurface(const platform::Window& window)
        : size_(static_cast<int>(window.bounds().width()), static_cast<int>(window.bounds().height())),
          surface_(size_, kPixelRatio),
          image_(size_ * kPixelRatio, QImage::Format_RGB32)
    {
        image_.setDevicePixelRatio(kPixelRatio);
        image_.fill(Qt::magenta);
    }

    void frame(platform::Window& window, const QRegion* whole = nullptr)
    {
        const QRegion damage = surface_.takeDamage(window);
        QPainter painter(&image_);
        (void)surface_.paint(painter, &window, whole ? *whole : damage);
    }
    void expose(platform::Window& window)
    {
        const QRegion all(QRect(QPoint(0, 0), size_));
        frame(window, &all);
    }

    [[nodiscard]] QImage whole(platform::Window& window) const
    {
        QImage image(image_.size(), image_.format());
        image.setDevicePixelRatio(kPixelRatio);
        QPainter painter(&image);
        (void)surface_.paint(painter, &window, QRegion(QRect(QPoint(0, 0), size_)));
        return image;
    }
    [[nodiscard]] const QImage& image() const { return image_; }

private:
    QSize size_;
    HostSurface surface_;
    QImage image_;
};

int pixelsBeyondAntiAliasing(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) > 48) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

TEST(CardStackFramesTests, AGameOfTwoHundredSwipesPaintedFrameByFrameInBands)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", kSwipes + 10);
    stage.open();
    auto& screen = stage.screen();
    PaintedSurface surface(screen.window());
    surface.expose(screen.window());
    const auto frames = [&](platform::Milliseconds ms) {
        for (platform::Milliseconds passed = 0; passed < ms; passed += kFrame) {
            screen.advance(kFrame);
            surface.frame(screen.window());
        }
    };

    for (int swipe = 0; swipe < kSwipes; ++swipe) {
        auto* top = stage.topCell();
        ASSERT_NE(top, nullptr) << "after " << swipe << " swipes";
        // A drag to and fro, then a throw to one side or the other, a frame per move.
        const Point start = top->convertToWindow(top->bounds().center());
        const double side = swipe % 2 ? 1 : -1;
        screen.sendTouch(TouchPhase::Began, start);
        for (int step = 1; step <= 6; ++step) {
            screen.advance(kFrame);
            screen.sendTouch(TouchPhase::Moved, {start.x + side * 45 * step - (step == 2 ? 60 : 0), start.y + step});
            surface.frame(screen.window());
        }
        screen.sendTouch(TouchPhase::Ended, {start.x + side * 280, start.y + 6});
        frames(swipe % 5 ? 96 : 400);
    }
    frames(1000);
    EXPECT_EQ(stage.game().numberCardSwipe, 1 + kSwipes) << "every swipe threw a card";
    EXPECT_EQ(pixelsBeyondAntiAliasing(surface.image(), surface.whole(screen.window())), 0);
}
