#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "App/Views/Card/CardScreenStage.h"
#include "Platform/Host/HostSurface.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Lists/CardStackView.h"
#include "Support/LabelTestApi.h"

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
// Where the card's text is larger than Qt's glyph cache keeps, so drawn from outlines.
constexpr double kOutlinedTextRatio = 3;
constexpr platform::Milliseconds kFrame = 16;

// The window's surface with every frame painted on it.
class PaintedSurface {
public:
    explicit PaintedSurface(const platform::Window& window, double ratio = kPixelRatio)
        : size_(static_cast<int>(window.bounds().width()), static_cast<int>(window.bounds().height())),
          surface_(size_, ratio),
          image_(size_ * ratio, QImage::Format_RGB32),
          ratio_(ratio)
    {
        image_.setDevicePixelRatio(ratio);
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
        image.setDevicePixelRatio(ratio_);
        QPainter painter(&image);
        (void)surface_.paint(painter, &window, QRegion(QRect(QPoint(0, 0), size_)));
        return image;
    }
    [[nodiscard]] const QImage& image() const { return image_; }

private:
    QSize size_;
    HostSurface surface_;
    QImage image_;
    double ratio_;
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

// The text of the card under the top one is hidden by the top card; its image is made at
// rest (with the card's image kept ready, after the frame), so that the swipe that reveals
// it does not draw the large text from outlines in the middle of the flight, and the image
// is not made again while anything still moves.
TEST(CardStackFramesTests, TheCardASwipeRevealsHasItsTextReadyAtRest)
{
    CardScreenStage stage;
    // The last cards of a deck are readable while they wait; the first swipes get past them.
    stage.writeNumbered("cards", 30);
    stage.open();
    auto& screen = stage.screen();
    PaintedSurface surface(screen.window(), kOutlinedTextRatio);
    surface.expose(screen.window());
    for (int swipe = 0; swipe < 5; ++swipe) stage.swipeTop(platform::SwipeDirection::Left);
    surface.frame(screen.window());
    screen.advance(0);

    const auto top = stage.game().cardSwiper()->topCardIndex();
    ASSERT_TRUE(top.has_value());
    auto* next = stage.cellFor(*top - 1);
    ASSERT_NE(next, nullptr);
    const platform::Label& text = *next->textLabel();
    const void* madeAtRest = platform::LabelTestApi::textImage(text);
    EXPECT_NE(madeAtRest, nullptr) << "the hidden text of the next card is ready";

    // Thrown: the next card comes on top and shows its text from the image made at rest.
    auto* thrown = stage.topCell();
    ASSERT_NE(thrown, nullptr);
    screen.swipe(*thrown, platform::SwipeDirection::Left);
    int frames = 0;
    for (; frames < 100; ++frames) {
        screen.advance(kFrame);
        if (!platform::FrameClock::main().hasSubscribers()) break;
        surface.frame(screen.window());
        EXPECT_EQ(platform::LabelTestApi::textImage(text), madeAtRest) << "frame " << frames << " of the flight";
    }
    EXPECT_GT(frames, 10);
}
