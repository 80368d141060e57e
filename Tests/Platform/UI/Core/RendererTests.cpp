#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <functional>
#include <memory>

#include "Platform/Foundation/Contract.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/Image.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Support/ReleaseContracts.h"
#include "Support/RendererTestApi.h"

using namespace platform;

namespace {

// The view comes back without a superview, and its frame counts in the coordinates of whichever
// view it is added to.
std::shared_ptr<View> makeView(const Rect& frame, const Color& background)
{
    auto view = std::make_shared<View>();
    view->setFrame(frame);
    view->setBackgroundColor(background);
    return view;
}

// The window's initializer runs before the constructor body although it is declared below it.
// GoogleTest builds a new fixture for each test, so no views carry over.
struct RendererTests : testing::Test {
    RendererTests()
    {
        window->setFrame({0, 0, 100, 100});
        window->setBackgroundColor(Color::white());
    }
    QColor pixel(const QImage& image, int x, int y) const { return image.pixelColor(x, y); }
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

// The small tolerance absorbs rounding in blending; gradient tests pass a wider one. The channels
// are checked without stopping at the first mismatch, so a failure shows the whole wrong colour.
void expectColor(const QColor& actual, int red, int green, int blue, int alpha = 255, int tolerance = 3)
{
    EXPECT_NEAR(actual.red(), red, tolerance) << "red";
    EXPECT_NEAR(actual.green(), green, tolerance) << "green";
    EXPECT_NEAR(actual.blue(), blue, tolerance) << "blue";
    EXPECT_NEAR(actual.alpha(), alpha, tolerance) << "alpha";
}

}  // namespace

TEST_F(RendererTests, ImageHasTheWindowSizeTimesThePixelRatio)
{
    const QImage image = QtGraphicsContext::renderToImage(*window, 3);
    EXPECT_EQ(image.width(), 300);
    EXPECT_EQ(image.height(), 300);
    // The last pixel is read because a correct image size alone would not show that the drawing
    // was scaled to fill it.
    expectColor(pixel(image, 299, 299), 255, 255, 255);
}

TEST_F(RendererTests, BackgroundsFillFramesAndHiddenOrTransparentViewsAreSkipped)
{
    window->addSubview(makeView({10, 10, 20, 20}, Color::hex(0xFF0000)));
    auto hidden = makeView({40, 10, 20, 20}, Color::hex(0x00FF00));
    hidden->setHidden(true);
    window->addSubview(hidden);
    auto transparent = makeView({70, 10, 20, 20}, Color::hex(0x0000FF));
    transparent->setAlpha(0);
    window->addSubview(transparent);
    // A hidden view hides its subviews too.
    hidden->addSubview(makeView({0, 0, 20, 20}, Color::hex(0x00FF00)));

    const QImage image = QtGraphicsContext::renderToImage(*window, 2);
    // At ratio 2 this is point (20, 20), inside the red view. The next one is point (9, 9), one
    // point outside its edge, and the last two are the centres of the hidden and the transparent
    // view.
    expectColor(pixel(image, 40, 40), 255, 0, 0);
    expectColor(pixel(image, 18, 18), 255, 255, 255);
    expectColor(pixel(image, 100, 40), 255, 255, 255);
    expectColor(pixel(image, 160, 40), 255, 255, 255);
}

TEST_F(RendererTests, RoundedClippingLeavesCornersOutAndIsAntiAliased)
{
    // On a white window a cut corner would be opaque white; on a clear one it has alpha 0.
    window->setBackgroundColor(Color::clear());
    auto card = makeView({0, 0, 100, 100}, Color::clear());
    card->setCornerRadius(40);
    card->setClipsToBounds(true);
    card->addSubview(makeView({0, 0, 100, 100}, Color::hex(0xFF0000)));
    window->addSubview(card);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    // The corner's arc has its centre at (40, 40) and radius 40. Pixel (1, 1) is about 54 points
    // from that centre and so lies outside.
    EXPECT_EQ(pixel(image, 1, 1).alpha(), 0);
    EXPECT_EQ(pixel(image, 98, 98).alpha(), 0);
    expectColor(pixel(image, 50, 50), 255, 0, 0);
    // Between x 40 and 60 the top edge is straight, so the clip must not eat into it.
    expectColor(pixel(image, 50, 1), 255, 0, 0);
    // Somewhere along the arc a pixel is partly covered.
    bool partial = false;
    // The diagonal crosses the arc at 40 - 40 / √2, about 11.7, so the arc cuts through pixel 11.
    // A hard-edged clip would give only alpha 0 or 255 along this line.
    for (int x = 0; x < 40 && !partial; ++x) {
        const int alpha = pixel(image, x, x).alpha();
        partial = alpha > 10 && alpha < 245;
    }
    EXPECT_TRUE(partial);
}

TEST_F(RendererTests, RoundedClippingCatchesDescendantsThatReachTheCorners)
{
    window->setBackgroundColor(Color::clear());
    auto card = makeView({0, 0, 100, 100}, Color::clear());
    card->setCornerRadius(30);
    card->setClipsToBounds(true);
    // The child sits inside the straight part; its own child reaches into a corner.
    auto inner = makeView({40, 40, 20, 20}, Color::hex(0x00FF00));
    // In the card's coordinates this grandchild covers (0, 0) to (30, 30), the whole square of the
    // rounded corner. A renderer that compared only direct children with the corners would leave
    // out the clip and paint pixel (1, 1).
    inner->addSubview(makeView({-40, -40, 30, 30}, Color::hex(0xFF0000)));
    card->addSubview(inner);
    window->addSubview(card);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    EXPECT_EQ(pixel(image, 1, 1).alpha(), 0);
    expectColor(pixel(image, 20, 20), 255, 0, 0);
    expectColor(pixel(image, 50, 50), 0, 255, 0);
}

TEST_F(RendererTests, CornerRadiusRoundsTheBackgroundWithoutClipping)
{
    window->setBackgroundColor(Color::clear());
    auto card = makeView({0, 0, 100, 100}, Color::hex(0x0000FF));
    card->setCornerRadius(30);
    card->addSubview(makeView({0, 0, 10, 10}, Color::hex(0xFF0000)));  // not clipped
    window->addSubview(card);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    // This pixel is outside the rounded background, so red here shows that the child was not cut.
    // The opposite corner has no child and shows that the background itself is rounded.
    expectColor(pixel(image, 2, 2), 255, 0, 0);
    EXPECT_EQ(pixel(image, 98, 98).alpha(), 0);
    expectColor(pixel(image, 50, 50), 0, 0, 255);
}

TEST_F(RendererTests, MaskPathClipsTheSubtree)
{
    window->setBackgroundColor(Color::clear());
    auto masked = makeView({0, 0, 100, 100}, Color::hex(0x00FF00));
    masked->setMaskPath(BezierPath::rect({0, 0, 50, 100}));
    masked->addSubview(makeView({0, 0, 100, 100}, Color::hex(0xFF0000)));
    window->addSubview(masked);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    // The child's red covers the view's green inside the mask. Alpha 0 on the other half means
    // that both the background and the child were cut.
    expectColor(pixel(image, 25, 50), 255, 0, 0);
    EXPECT_EQ(pixel(image, 75, 50).alpha(), 0);
}

TEST_F(RendererTests, GradientLayersRunFromStartToEndPoint)
{
    auto view = makeView({0, 0, 100, 100}, Color::black());
    GradientLayer horizontal;
    horizontal.colors = {Color::hex(0xFF0000), Color::hex(0x0000FF)};
    // The points are fractions of the layer's size, so this line runs from the middle of the left
    // edge to the middle of the right edge.
    horizontal.startPoint = {0, 0.5};
    horizontal.endPoint = {1, 0.5};
    view->insertGradientLayer(horizontal);
    window->addSubview(view);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    expectColor(pixel(image, 0, 50), 255, 0, 0, 255, 8);
    expectColor(pixel(image, 99, 50), 0, 0, 255, 255, 8);
    // A pixel is sampled at its centre, here 50.5 percent of the way, which is why neither this
    // colour nor the end colours are met exactly and the tolerance is 8.
    expectColor(pixel(image, 50, 50), 128, 0, 128, 255, 8);
}

TEST_F(RendererTests, GradientStopsAndFramesAreHonoured)
{
    auto view = makeView({0, 0, 100, 100}, Color::black());
    GradientLayer stops;
    stops.colors = {Color::hex(0xFF0000), Color::hex(0xFF0000), Color::hex(0x00FF00)};
    // Locations are fractions of the layer's own frame, which is 50 points high: red holds down to
    // y 25 and then turns to green at y 50.
    stops.locations = {0, 0.5, 1};
    stops.frame = Rect{0, 0, 100, 50};  // top half only, vertical
    view->insertGradientLayer(stops);
    window->addSubview(view);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    expectColor(pixel(image, 50, 20), 255, 0, 0, 255, 8);
    // The centre of this row is at 49.5 / 50 = 0.99, which is 98 percent of the way from red to
    // green, so a trace of red is left and the tolerance is wider.
    expectColor(pixel(image, 50, 49), 0, 255, 0, 255, 16);
    expectColor(pixel(image, 50, 75), 0, 0, 0);
}

TEST_F(RendererTests, BorderIsDrawnInsideTheBounds)
{
    auto view = makeView({10, 10, 80, 80}, Color::hex(0x0000FF));
    view->setBorderWidth(4);
    view->setBorderColor(Color::hex(0xFF0000));
    window->addSubview(view);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    // The view begins at 10 and the border takes the 4 points from 10 to 14. Pixel 9 is therefore
    // still window, 11 and 13 are border, and 15 is background.
    expectColor(pixel(image, 9, 50), 255, 255, 255);
    expectColor(pixel(image, 11, 50), 255, 0, 0);
    expectColor(pixel(image, 13, 50), 255, 0, 0);
    expectColor(pixel(image, 15, 50), 0, 0, 255);
    // On the far side the border runs from 86 to 90, so this pixel is in the corner where two
    // sides meet.
    expectColor(pixel(image, 88, 88), 255, 0, 0);
}

TEST_F(RendererTests, TranslucentViewIsCompositedAsAGroup)
{
    // The children overlap from x 40 to 60. Fading each child by itself would let the blue one
    // through there and give about (191, 64, 128); drawing them together first and fading the
    // result gives half red over white.
    auto group = makeView({0, 0, 100, 100}, Color::clear());
    group->setAlpha(0.5);
    group->addSubview(makeView({0, 0, 60, 100}, Color::hex(0x0000FF)));
    group->addSubview(makeView({40, 0, 60, 100}, Color::hex(0xFF0000)));
    window->addSubview(group);

    const QImage image = QtGraphicsContext::renderToImage(*window, 2);
    // Where the children overlap only the front one shows, at half opacity.
    expectColor(pixel(image, 100, 100), 255, 128, 128);
    expectColor(pixel(image, 40, 100), 128, 128, 255);
}

TEST_F(RendererTests, TranslucentGroupInsideATranslatedParentLandsInPlace)
{
    auto parent = makeView({20, 20, 60, 60}, Color::clear());
    // The group lies at 30 to 50 in the window, and its black child covers the left half of its
    // black background. Fading them separately would darken that half to about 64, while a group
    // gives 128 in both halves.
    auto group = makeView({10, 10, 20, 20}, Color::hex(0x000000));
    group->setAlpha(0.5);
    group->addSubview(makeView({0, 0, 10, 20}, Color::hex(0x000000)));
    parent->addSubview(group);
    window->addSubview(parent);

    const QImage image = QtGraphicsContext::renderToImage(*window, 3);
    expectColor(pixel(image, 35 * 3, 40 * 3), 128, 128, 128);
    expectColor(pixel(image, 45 * 3, 40 * 3), 128, 128, 128);
    // Points 29 and 51 lie just outside the group's left and right edges. An offset applied twice
    // or left out while placing the group would show here or in the two checks above.
    expectColor(pixel(image, 29 * 3, 40 * 3), 255, 255, 255);
    expectColor(pixel(image, 51 * 3, 40 * 3), 255, 255, 255);
}

// The two points are window coordinates and serve directly as pixels, because the test renders at
// ratio 1.
struct TransformCase {
    const char* name;
    AffineTransform transform;
    Point inside;
    Point outside;
};

// Joins the fixture's window with a case supplied by GetParam.
class RendererTransformTests : public RendererTests, public testing::WithParamInterface<TransformCase> {};

TEST_P(RendererTransformTests, PresentedTransformMovesTheView)
{
    const TransformCase& testCase = GetParam();
    auto view = makeView({40, 40, 20, 20}, Color::hex(0xFF0000));
    view->setTransform(testCase.transform);
    window->addSubview(view);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    expectColor(pixel(image, static_cast<int>(testCase.inside.x), static_cast<int>(testCase.inside.y)), 255, 0, 0);
    expectColor(pixel(image, static_cast<int>(testCase.outside.x), static_cast<int>(testCase.outside.y)), 255, 255,
                255);
}

// A transform works about the view's centre, (50, 50). Doubling the 20 point view makes it run
// from 30 to 70, so 31 is inside and 29 outside; halving it leaves 45 to 55, so 44 is outside. The
// translated case checks that the old place is empty.
INSTANTIATE_TEST_SUITE_P(
    Transforms, RendererTransformTests,
    testing::Values(TransformCase{"identity", AffineTransform::identity(), {41, 41}, {38, 41}},
                    TransformCase{"translate", AffineTransform::translation(30, 0), {71, 41}, {45, 41}},
                    TransformCase{"scale", AffineTransform::scale(2, 2), {31, 31}, {29, 31}},
                    TransformCase{"shrink", AffineTransform::scale(0.5, 0.5), {50, 50}, {44, 50}}),
    [](const testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST_F(RendererTests, AnimatedValuesAreDrawnInsteadOfTheModel)
{
    auto view = makeView({0, 0, 20, 20}, Color::hex(0xFF0000));
    // With its size of 20 the view is presented from 50 to 70, while the model still says 0 to 20
    // and red. White at (5, 5) shows that the model's place was not drawn as well.
    view->presentation().center = Point{60, 60};
    view->presentation().backgroundColor = Color::hex(0x00FF00);
    window->addSubview(view);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    expectColor(pixel(image, 5, 5), 255, 255, 255);
    expectColor(pixel(image, 60, 60), 0, 255, 0);
}

TEST_F(RendererTests, LaterZPositionDrawsOnTop)
{
    auto front = makeView({0, 0, 50, 50}, Color::hex(0xFF0000));
    // Among equal z positions the view added later would cover this one, so only the z position
    // can make red win.
    front->setZPosition(1);
    window->addSubview(front);
    window->addSubview(makeView({0, 0, 50, 50}, Color::hex(0x0000FF)));

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    expectColor(pixel(image, 25, 25), 255, 0, 0);
}

namespace {

// A view that counts how often its content is drawn.
class CountingView : public View {
public:
    void drawContent(GraphicsContext& context) const override
    {
        if (!context.isPreparing()) ++draws;
    }
    mutable int draws = 0;
};

// One arrangement of views, with `drawn` telling whether the counting view must still be drawn
// under it.
struct CoverCase {
    const char* name;
    // Makes the view drawn over the counting one, given the window and the counting view's parent.
    std::function<void(Window& window, View& parent)> cover;
    bool drawn;
};

class RendererCoverTests : public RendererTests, public testing::WithParamInterface<CoverCase> {};

// Square, unrotated and fully opaque as returned. A case then spoils one of these properties
// through the returned pointer.
std::shared_ptr<View> opaqueCover(View& parent, const Rect& frame)
{
    auto cover = makeView(frame, Color::hex(0x336699));
    parent.addSubview(cover);
    return cover;
}

}  // namespace

TEST_P(RendererCoverTests, ASubtreeUnderAnOpaqueViewDrawnLaterIsSkipped)
{
    // The counting view sits at (20, 20, 40, 40) inside a parent at (10, 10).
    auto parent = makeView({10, 10, 80, 80}, Color::clear());
    window->addSubview(parent);
    auto counting = std::make_shared<CountingView>();
    counting->setFrame({10, 10, 40, 40});
    parent->addSubview(counting);
    // Runs after the counting view is in place, so whatever a case adds is drawn later unless the
    // case reorders it.
    GetParam().cover(*window, *parent);

    for (const double ratio : {1.0, 1.5, 3.0}) {
        // The same tree is rendered at three ratios, so the count must start again for each one.
        counting->draws = 0;
        (void)QtGraphicsContext::renderToImage(*window, ratio);
        EXPECT_EQ(counting->draws, GetParam().drawn ? 1 : 0) << "at " << ratio;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Covers, RendererCoverTests,
    testing::Values(
        CoverCase{"LaterSibling",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80});
                  },
                  false},
        CoverCase{"LaterSiblingOfTheParent",
                  [](Window& window, View&) {
                      opaqueCover(window, {20, 20, 40, 40});
                  },
                  false},
        CoverCase{"EarlierSibling",
                  [](Window&, View& parent) {
                      parent.sendSubviewToBack(*opaqueCover(parent, {0, 0, 80, 80}));
                  },
                  true},
        CoverCase{"PartOfIt",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 49});
                  },
                  true},
        // Its edge on a fraction of a pixel is blended with what lies under it.
        CoverCase{"SharingAPixelAtItsEdge",
                  [](Window&, View& parent) {
                      parent.subviews().front()->setFrame({10.2, 10, 40, 40});
                      opaqueCover(parent, {10.1, 0, 69.9, 80});
                  },
                  true},
        CoverCase{"Translucent",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80})->setAlpha(0.5);
                  },
                  true},
        CoverCase{"TranslucentBackground",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80})->setBackgroundColor(Color::hex(0x336699).withAlpha(0.9));
                  },
                  true},
        // The counting view lies between the cover's top and bottom corners.
        CoverCase{"RoundedClearOfItsCorners",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80})->setCornerRadius(8);
                  },
                  false},
        CoverCase{"RoundedReachingIntoACorner",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80})->setCornerRadius(40);
                  },
                  true},
        // A card: a clear cell whose rounded content view is opaque.
        CoverCase{"OpaqueSubviewOfALaterSibling",
                  [](Window&, View& parent) {
                      auto cell = makeView({0, 0, 80, 80}, Color::clear());
                      parent.addSubview(cell);
                      opaqueCover(*cell, {0, 0, 80, 80})->setCornerRadius(8);
                  },
                  false},
        CoverCase{"OpaqueSubviewOfATranslucentSibling",
                  [](Window&, View& parent) {
                      auto cell = makeView({0, 0, 80, 80}, Color::clear());
                      cell->setAlpha(0.5);
                      parent.addSubview(cell);
                      opaqueCover(*cell, {0, 0, 80, 80});
                  },
                  true},
        CoverCase{"Rotated",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80})->setTransform(AffineTransform::rotation(0.01));
                  },
                  true},
        CoverCase{"Hidden",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80})->setHidden(true);
                  },
                  true},
        CoverCase{"SpilledOverByTheSubtree",
                  [](Window&, View& parent) {
                      auto spill = std::make_shared<CountingView>();
                      spill->setFrame({60, 0, 30, 20});
                      parent.subviews().front()->addSubview(spill);
                      opaqueCover(parent, {0, 0, 80, 80});
                  },
                  true}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// --- Frames painted in bands ------------------------------------------------------------

namespace {

// A title outlined in another colour, as the game's outlined labels are: stroked, then filled.
class OutlinedLabel : public Label {
protected:
    void drawText(GraphicsContext& context, const Rect& rect) const override
    {
        drawLabelText(context, rect, Color::hex(0x2040C0), TextDrawingMode::Stroke, 3);
        drawLabelText(context, rect, Color::white(), TextDrawingMode::Fill);
    }
};

Image twoToneImage()
{
    return Image::fromData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                           R"(<rect width="20" height="20" fill="#ff0000"/>)"
                           R"(<circle cx="30" cy="10" r="9" fill="#00a000"/></svg>)",
                           "twoTone");
}

// Every kind of content that preparing makes for painting: text small and large (from an
// image and laid out), an outlined title, images at several sizes and a tinted one, a
// tilted card drawn from its layer's image, and a translucent group.
struct BandScene {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> card;

    BandScene()
    {
        window->setFrame({0, 0, 200, 300});
        window->setBackgroundColor(Color::hex(0x203040));
        auto small = std::make_shared<Label>("Small text, wrapped over a few lines of the label");
        small->setNumberOfLines(0);
        small->setFont(Font::system(12));
        small->setTextColor(Color::white());
        small->setFrame({10, 10, 120, 50});
        window->addSubview(small);

        card = makeView({30, 70, 140, 150}, Color::white());
        card->setCornerRadius(16);
        card->setClipsToBounds(true);
        window->addSubview(card);
        auto title = std::make_shared<Label>("Zarvish, large");
        title->setNumberOfLines(2);
        title->setFont(Font::system(30, FontWeight::Bold));
        title->setFrame({8, 8, 124, 80});
        card->addSubview(title);
        auto picture = std::make_shared<ImageView>();
        picture->setImage(twoToneImage());
        picture->setFrame({10, 95, 80, 40});
        card->addSubview(picture);

        auto outlined = std::make_shared<OutlinedLabel>();
        outlined->setText("Outlined");
        outlined->setFont(Font::system(26, FontWeight::Heavy));
        outlined->setFrame({10, 230, 180, 36});
        window->addSubview(outlined);

        auto group = makeView({120, 10, 70, 50}, Color::hex(0xE0A020));
        group->setAlpha(0.5);
        group->addSubview(makeView({20, 10, 40, 30}, Color::hex(0x2080E0)));
        window->addSubview(group);
        auto tinted = std::make_shared<ImageView>();
        tinted->setImage(twoToneImage().withRenderingMode(ImageRenderingMode::AlwaysTemplate));
        tinted->setTintColor(Color::hex(0x80FF80));
        tinted->setFrame({150, 270, 40, 20});
        window->addSubview(tinted);
    }

    // The card tilted and drawn from its layer's image, as a dragged card is.
    void tilt()
    {
        card->setShouldRasterize(true);
        card->setTransform(AffineTransform::rotation(0.14));
    }
};

int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

// The images of one scene painted in one band and in `bands`, two frames running (the
// second draws what the first kept: text images, the layer's image).
std::pair<QImage, QImage> paintedInOneAndIn(int bands, double ratio, bool tilted)
{
    const auto paint = [&](int count) {
        const RendererTestApi forced(count);
        BandScene scene;
        if (tilted) scene.tilt();
        (void)QtGraphicsContext::renderToImage(*scene.window, ratio);
        return QtGraphicsContext::renderToImage(*scene.window, ratio);
    };
    return {paint(1), paint(bands)};
}

int breaches = 0;

}  // namespace

TEST(RendererBandTests, EveryKindOfContentPaintedInBandsMatchesOneBand)
{
    for (const bool tilted : {false, true}) {
        for (const double ratio : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << (tilted ? "tilted" : "upright") << " at " << ratio);
            const auto [one, banded] = paintedInOneAndIn(6, ratio, tilted);
            // Anti-aliased edges that cross a band's edge differ by a few levels.
            EXPECT_LE(largestDifference(one, banded), 8);
        }
    }
}

// Painting only reads what was prepared: a cache written from a band's thread breaks a
// contract (and stops the test where contracts stop).
TEST(RendererBandTests, NothingIsPreparedWhilePainting)
{
    const ReleaseContracts reported;
    breaches = 0;
    Contract::setObserver([](const Contract::Breach&) { ++breaches; });
    for (const double ratio : {1.0, 3.0}) {
        BandScene scene;
        scene.tilt();
        const RendererTestApi forced(5);
        (void)QtGraphicsContext::renderToImage(*scene.window, ratio);
        scene.card->setTransform(AffineTransform::rotation(-0.1));
        (void)QtGraphicsContext::renderToImage(*scene.window, ratio);
    }
    EXPECT_EQ(breaches, 0);

    // A view that makes an image's raster while it paints is caught.
    class RasterizingWhilePainting : public View {
    public:
        void prepareContent(GraphicsContext&) const override {}
        void drawContent(GraphicsContext& context) const override
        {
            image.prepare(context.deviceTransform(), bounds(), std::nullopt);
        }
        Image image = twoToneImage();
    };
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 60, 40});
    auto view = std::make_shared<RasterizingWhilePainting>();
    view->setFrame({0, 0, 40, 20});
    window->addSubview(view);
    const RendererTestApi forced(2);
    (void)QtGraphicsContext::renderToImage(*window, 2);
    EXPECT_GE(breaches, 1);
    Contract::setObserver(nullptr);
}
