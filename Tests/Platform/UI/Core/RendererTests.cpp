#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <functional>
#include <memory>

#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

using namespace platform;

namespace {

std::shared_ptr<View> makeView(const Rect& frame, const Color& background)
{
    auto view = std::make_shared<View>();
    view->setFrame(frame);
    view->setBackgroundColor(background);
    return view;
}

struct RendererTests : testing::Test {
    RendererTests()
    {
        window->setFrame({0, 0, 100, 100});
        window->setBackgroundColor(Color::white());
    }
    QColor pixel(const QImage& image, int x, int y) const { return image.pixelColor(x, y); }
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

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
    expectColor(pixel(image, 40, 40), 255, 0, 0);
    expectColor(pixel(image, 18, 18), 255, 255, 255);
    expectColor(pixel(image, 100, 40), 255, 255, 255);
    expectColor(pixel(image, 160, 40), 255, 255, 255);
}

TEST_F(RendererTests, RoundedClippingLeavesCornersOutAndIsAntiAliased)
{
    window->setBackgroundColor(Color::clear());
    auto card = makeView({0, 0, 100, 100}, Color::clear());
    card->setCornerRadius(40);
    card->setClipsToBounds(true);
    card->addSubview(makeView({0, 0, 100, 100}, Color::hex(0xFF0000)));
    window->addSubview(card);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    EXPECT_EQ(pixel(image, 1, 1).alpha(), 0);
    EXPECT_EQ(pixel(image, 98, 98).alpha(), 0);
    expectColor(pixel(image, 50, 50), 255, 0, 0);
    expectColor(pixel(image, 50, 1), 255, 0, 0);
    // Somewhere along the arc a pixel is partly covered.
    bool partial = false;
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
    expectColor(pixel(image, 25, 50), 255, 0, 0);
    EXPECT_EQ(pixel(image, 75, 50).alpha(), 0);
}

TEST_F(RendererTests, GradientLayersRunFromStartToEndPoint)
{
    auto view = makeView({0, 0, 100, 100}, Color::black());
    GradientLayer horizontal;
    horizontal.colors = {Color::hex(0xFF0000), Color::hex(0x0000FF)};
    horizontal.startPoint = {0, 0.5};
    horizontal.endPoint = {1, 0.5};
    view->insertGradientLayer(horizontal);
    window->addSubview(view);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    expectColor(pixel(image, 0, 50), 255, 0, 0, 255, 8);
    expectColor(pixel(image, 99, 50), 0, 0, 255, 255, 8);
    expectColor(pixel(image, 50, 50), 128, 0, 128, 255, 8);
}

TEST_F(RendererTests, GradientStopsAndFramesAreHonoured)
{
    auto view = makeView({0, 0, 100, 100}, Color::black());
    GradientLayer stops;
    stops.colors = {Color::hex(0xFF0000), Color::hex(0xFF0000), Color::hex(0x00FF00)};
    stops.locations = {0, 0.5, 1};
    stops.frame = Rect{0, 0, 100, 50};  // top half only, vertical
    view->insertGradientLayer(stops);
    window->addSubview(view);

    const QImage image = QtGraphicsContext::renderToImage(*window, 1);
    expectColor(pixel(image, 50, 20), 255, 0, 0, 255, 8);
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
    expectColor(pixel(image, 9, 50), 255, 255, 255);
    expectColor(pixel(image, 11, 50), 255, 0, 0);
    expectColor(pixel(image, 13, 50), 255, 0, 0);
    expectColor(pixel(image, 15, 50), 0, 0, 255);
    expectColor(pixel(image, 88, 88), 255, 0, 0);
}

TEST_F(RendererTests, TranslucentViewIsCompositedAsAGroup)
{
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
    auto group = makeView({10, 10, 20, 20}, Color::hex(0x000000));
    group->setAlpha(0.5);
    group->addSubview(makeView({0, 0, 10, 20}, Color::hex(0x000000)));
    parent->addSubview(group);
    window->addSubview(parent);

    const QImage image = QtGraphicsContext::renderToImage(*window, 3);
    expectColor(pixel(image, 35 * 3, 40 * 3), 128, 128, 128);
    expectColor(pixel(image, 45 * 3, 40 * 3), 128, 128, 128);
    expectColor(pixel(image, 29 * 3, 40 * 3), 255, 255, 255);
    expectColor(pixel(image, 51 * 3, 40 * 3), 255, 255, 255);
}

struct TransformCase {
    const char* name;
    AffineTransform transform;
    Point inside;
    Point outside;
};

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

struct CoverCase {
    const char* name;
    // Makes the view drawn over the counting one, given the window and the counting view's parent.
    std::function<void(Window& window, View& parent)> cover;
    bool drawn;
};

class RendererCoverTests : public RendererTests, public testing::WithParamInterface<CoverCase> {};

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
    GetParam().cover(*window, *parent);

    for (const double ratio : {1.0, 1.5, 3.0}) {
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
        CoverCase{"Rounded",
                  [](Window&, View& parent) {
                      opaqueCover(parent, {0, 0, 80, 80})->setCornerRadius(8);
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
