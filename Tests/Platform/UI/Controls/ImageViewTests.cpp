/*
 * Checks where an image view places its image and which colours arrive on screen, by reading
 * single pixels from an offscreen render at scale 1. The bundle scope at the top of a test has to
 * stay open while images are looked up by name. Rendering tests mostly put a 40 × 40 view at (10,
 * 10) in a 60 × 60 window, so a probe in the picture is the view's own coordinate plus 10.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Support/FixtureBundleScope.h"

using namespace platform;

namespace {

QImage renderAlone(const std::shared_ptr<View>& view)
{
    // The window gets no background, so pixels the view leaves alone keep alpha 0; the checks for
    // "nothing drawn" depend on it.
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 60, 60});
    window->addSubview(view);
    return QtGraphicsContext::renderToImage(*window, 1);
}

}  // namespace

TEST(ImageViewTests, ContentModesPlaceTheImage)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    // The fixture is 20 × 10: red on the left half, blue on the right.
    struct Case {
        ContentMode mode;
        Rect expected;  // in the view's bounds coordinates
        QColor left;    // probes in the view: (5, 20), (35, 20), (15, 5), (25, 20)
        QColor right;
        QColor above;
        QColor centreRight;
    };
    const QColor red(255, 0, 0), blue(0, 0, 255), none(0, 0, 0, 0);
    for (const Case& testCase : {
             // Fit scales by min(40/20, 40/10) = 2, giving 40 × 20 with 10 free above. Fill scales
             // by 4, giving 80 × 40 that starts at (40 - 80) / 2 = -20. Center keeps 20 × 10 at
             // (10, 15), so only the probe at (25, 20) meets the image, in its blue half.
             Case{ContentMode::ScaleToFill, {0, 0, 40, 40}, red, blue, red, blue},
             Case{ContentMode::ScaleAspectFit, {0, 10, 40, 20}, red, blue, none, blue},
             Case{ContentMode::ScaleAspectFill, {-20, 0, 80, 40}, red, blue, red, blue},
             Case{ContentMode::Center, {10, 15, 20, 10}, none, none, none, blue},
         }) {
        auto view = std::make_shared<ImageView>(Image::named("twoTone"));
        view->setFrame({10, 10, 40, 40});
        view->setContentMode(testCase.mode);
        const int mode = static_cast<int>(testCase.mode);
        EXPECT_EQ(view->imageRect(), testCase.expected) << mode;
        const QImage image = renderAlone(view);
        EXPECT_EQ(image.pixelColor(15, 30), testCase.left) << mode;
        EXPECT_EQ(image.pixelColor(45, 30), testCase.right) << mode;
        EXPECT_EQ(image.pixelColor(25, 15), testCase.above) << mode;
        EXPECT_EQ(image.pixelColor(35, 30), testCase.centreRight) << mode;
    }
}

TEST(ImageViewTests, IntrinsicSizeIsTheImageSize)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    ImageView view;
    EXPECT_EQ(view.intrinsicContentSize(), (Size{0, 0}));
    // The same view changes images, so a size remembered from the previous one would fail here.
    view.setImageNamed("twoTone");
    EXPECT_EQ(view.intrinsicContentSize(), (Size{20, 10}));
    view.setImageNamed("halfGreen");
    EXPECT_EQ(view.intrinsicContentSize(), (Size{4, 2}));
    EXPECT_EQ(view.typeName(), "ImageView");
}

TEST(ImageViewTests, MissingAssetShowsNothingAndBreaksNothing)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    // Capturing starts before the lookup, which is what writes the message checked at the end.
    ConsoleCapture console;
    auto view = std::make_shared<ImageView>();
    view->setImageNamed("notInTheBundle");
    view->setFrame({0, 0, 60, 60});
    view->setContentMode(ContentMode::ScaleAspectFit);
    view->setTintColor(Color::black());
    EXPECT_TRUE(view->image().isEmpty());
    EXPECT_EQ(view->intrinsicContentSize(), (Size{0, 0}));
    // Aspect fit would divide 60 by an image size of 0; the result has to be an empty rectangle
    // instead.
    EXPECT_EQ(view->imageRect(), Rect{});
    EXPECT_EQ(renderAlone(view).pixelColor(30, 30).alpha(), 0);
    EXPECT_TRUE(console.contains("Image: no image asset named \"notInTheBundle\""));
}

TEST(ImageViewTests, TintColourDrawsTemplateImagesAsSilhouettes)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    auto view =
        std::make_shared<ImageView>(Image::named("twoTone").withRenderingMode(ImageRenderingMode::AlwaysTemplate));
    view->setFrame({10, 10, 40, 40});
    view->setTintColor(Color::hex(0x00FF00));
    const QImage image = renderAlone(view);
    // This probe was red and the next one blue in the image: a template keeps the shape and loses
    // the colours.
    EXPECT_EQ(image.pixelColor(15, 30), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(45, 30), QColor(0, 255, 0));
}

TEST(ImageViewTests, AspectFilledImageIsClippedToRoundedCorners)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    auto view = std::make_shared<ImageView>(Image::named("twoTone"));
    view->setFrame({10, 10, 40, 40});
    view->setContentMode(ContentMode::ScaleAspectFill);
    view->setCornerRadius(12);
    view->setClipsToBounds(true);
    const QImage image = renderAlone(view);
    // This is (1, 1) in the view, about 15 from the corner circle's centre at (12, 12) and so
    // outside its radius of 12.
    EXPECT_EQ(image.pixelColor(11, 11).alpha(), 0);
    // Filled, the image starts at x = -10 in the window and would paint this pixel if it were not
    // clipped.
    EXPECT_EQ(image.pixelColor(5, 30).alpha(), 0);  // beyond the bounds
    EXPECT_EQ(image.pixelColor(30, 30), QColor(0, 0, 255));
}
