#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/QtRasterizedLayer.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

using namespace platform;

namespace {

// How far two renders of a screen lie apart: the largest and the mean difference of a
// colour channel, and the share of pixels differing by more than an anti-aliased edge's
// rounding would.
struct Difference {
    int largest = 0;
    double mean = 0;
    double shareBeyondEdgeNoise = 0;
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference result;
    long long total = 0;
    long long beyond = 0;
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    for (int y = 0; y < height; ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int diff =
                std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                          std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
            result.largest = std::max(result.largest, diff);
            total += diff;
            if (diff > 48) ++beyond;
        }
    }
    const double pixels = static_cast<double>(width) * height;
    result.mean = static_cast<double>(total) / pixels;
    result.shareBeyondEdgeNoise = static_cast<double>(beyond) / pixels;
    return result;
}

// A card of the kind the card stack moves: a rounded, clipped view with a gradient rim,
// a dark inset card with large wrapped text and a small translucent badge, over a window.
struct CardScene {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> card = std::make_shared<View>();
    std::shared_ptr<View> inset = std::make_shared<View>();
    std::shared_ptr<Label> text = std::make_shared<Label>("has a favourite spoon and defends it");
    std::shared_ptr<View> badge = std::make_shared<View>();

    CardScene()
    {
        window->setFrame({0, 0, 200, 240});
        window->setBackgroundColor(Color::hex(0x202830));
        card->setFrame({30.3, 40.6, 140, 170});
        card->setCornerRadius(18);
        card->setClipsToBounds(true);
        GradientLayer rim;
        rim.colors = {Color::hex(0xFFFBDB), Color::hex(0xEE30FA), Color::hex(0x241EC9)};
        card->insertGradientLayer(rim);
        inset->setFrame({4, 4, 132, 162});
        inset->setCornerRadius(14);
        inset->setBackgroundColor(Color::hex(0x111111));
        text->setFont(Font::system(24, FontWeight::Bold));
        text->setTextColor(Color::white());
        text->setNumberOfLines(0);
        text->setFrame({10, 12, 112, 120});
        badge->setFrame({100, 130, 24, 24});
        badge->setCornerRadius(12);
        badge->setBackgroundColor(Color::hex(0x30D0FF));
        badge->setAlpha(0.7);
        inset->addSubview(text);
        inset->addSubview(badge);
        card->addSubview(inset);
        window->addSubview(card);
    }
};

struct Pose {
    std::string name;
    AffineTransform transform;
    double alpha = 1;
};

}  // namespace

// The picture from the layer's image is the direct drawing's within anti-aliasing: at rest
// on a fraction of a pixel, moved straight, tilted, tilted and faded, and scaled.
TEST(QtRasterizedLayer, DrawsWhatTheSubtreeDrawsDirectlyUnderEveryPose)
{
    const Pose poses[] = {
        {"at rest", AffineTransform::identity()},
        {"moved straight", AffineTransform::translation(7.37, -3.21)},
        {"tilted", AffineTransform::rotation(0.14).concatenating(AffineTransform::translation(12.4, 3.3))},
        {"tilted and faded", AffineTransform::rotation(-0.26).concatenating(AffineTransform::translation(-20, 5)), 0.6},
        {"scaled", AffineTransform::scale(0.95, 0.95)},
    };
    for (const double ratio : {1.0, 3.0}) {
        for (const Pose& pose : poses) {
            SCOPED_TRACE(pose.name + " at pixel ratio " + std::to_string(ratio));
            CardScene scene;
            scene.card->setTransform(pose.transform);
            scene.card->setAlpha(pose.alpha);
            const QImage direct = QtGraphicsContext::renderToImage(*scene.window, ratio);

            scene.card->setShouldRasterize(true);
            // The layer is made from the card as it stands, then the card moves away and
            // back: the second picture comes from the image made for the first.
            (void)QtGraphicsContext::renderToImage(*scene.window, ratio);
            ASSERT_FALSE(scene.card->rasterizedLayer()->image().isNull());
            const qint64 made = scene.card->rasterizedLayer()->image().cacheKey();
            scene.card->setTransform(AffineTransform::translation(-30, 0));
            (void)QtGraphicsContext::renderToImage(*scene.window, ratio);
            scene.card->setTransform(pose.transform);
            const QImage rasterized = QtGraphicsContext::renderToImage(*scene.window, ratio);
            EXPECT_EQ(scene.card->rasterizedLayer()->image().cacheKey(), made) << "the image was made again";

            const Difference difference = compare(direct, rasterized);
            // At one pixel a point the image is made at two and averaged down, which moves
            // the edges of hinted text by a fraction of a pixel more.
            EXPECT_LT(difference.mean, ratio < 2 ? 2.5 : 0.8);
            EXPECT_LT(difference.shareBeyondEdgeNoise, ratio < 2 ? 0.02 : 0.004);
        }
    }
}

// Anything of the subtree that shows, other than the view's own transform and alpha, makes
// the image again; turning rasterization off gives the image's memory back.
TEST(QtRasterizedLayer, IsMadeAgainWhenTheSubtreeChangesAndReleasedWhenTurnedOff)
{
    CardScene scene;
    scene.card->setTransform(AffineTransform::rotation(0.1));
    scene.card->setShouldRasterize(true);
    const std::size_t before = QtRasterizedLayer::bytesHeld();
    (void)QtGraphicsContext::renderToImage(*scene.window, 2);
    EXPECT_GT(QtRasterizedLayer::bytesHeld(), before);

    scene.text->setText("a different card");
    scene.badge->setBackgroundColor(Color::hex(0xFF3000));
    const QImage rasterized = QtGraphicsContext::renderToImage(*scene.window, 2);

    scene.card->setShouldRasterize(false);
    EXPECT_EQ(QtRasterizedLayer::bytesHeld(), before);
    const QImage direct = QtGraphicsContext::renderToImage(*scene.window, 2);
    const Difference difference = compare(direct, rasterized);
    EXPECT_LT(difference.mean, 0.8);
    EXPECT_LT(difference.shareBeyondEdgeNoise, 0.004);

    scene.card->setShouldRasterize(true);
    (void)QtGraphicsContext::renderToImage(*scene.window, 2);
    // A subview that changes on every frame (an animation inside the card) is drawn
    // directly rather than into a new image per frame, until it holds still for a frame.
    for (int frame = 1; frame <= 3; ++frame) {
        scene.badge->setAlpha(0.7 - 0.1 * frame);
        (void)QtGraphicsContext::renderToImage(*scene.window, 2);
    }
    EXPECT_TRUE(scene.card->rasterizedLayer()->image().isNull());
    (void)QtGraphicsContext::renderToImage(*scene.window, 2);
    EXPECT_FALSE(scene.card->rasterizedLayer()->image().isNull());
}

// Layers beyond the shared budget keep no image; their views are drawn directly.
TEST(QtRasterizedLayer, ViewsBeyondTheBudgetAreDrawnDirectly)
{
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 1000, 1200});
    std::vector<std::shared_ptr<View>> views;
    for (int index = 0; index < 3; ++index) {
        auto view = std::make_shared<View>();
        view->setFrame({0, index * 400.0, 1000, 400});
        view->setBackgroundColor(Color::hex(0x102030 * (index + 1)));
        view->setShouldRasterize(true);
        window->addSubview(view);
        views.push_back(view);
    }
    // Each image is 1000 × 400 points at pixel ratio 3: about 14 MiB, so one fits.
    const QImage image = QtGraphicsContext::renderToImage(*window, 3);
    EXPECT_FALSE(views[0]->rasterizedLayer()->image().isNull());
    EXPECT_TRUE(views[1]->rasterizedLayer()->image().isNull());
    EXPECT_TRUE(views[2]->rasterizedLayer()->image().isNull());
    EXPECT_LE(QtRasterizedLayer::bytesHeld(), QtRasterizedLayer::kBudgetBytes);
    for (int index = 0; index < 3; ++index) {
        const QColor colour = image.pixelColor(1800, index * 1200 + 600);
        EXPECT_EQ(colour, QColor(QRgb(0x102030 * (index + 1)))) << index;
    }
}
