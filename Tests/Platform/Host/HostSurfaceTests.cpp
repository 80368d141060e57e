#include "Platform/Host/HostSurface.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Support/RendererTestApi.h"

// A frame that repaints only the damaged region, over the previous frame, must show what a
// whole repaint shows. Each case changes a tree, paints the damage as the host window
// does, and compares the result with the whole window painted afresh.

using namespace platform;

namespace {

struct Tree {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> card;
    std::shared_ptr<View> badge;
    std::shared_ptr<Label> label;
    // Clear and of no size: what it shows are its subviews, outside its bounds.
    std::shared_ptr<View> group;
    std::shared_ptr<View> groupChild;
    std::shared_ptr<View> clipper;
    std::shared_ptr<View> clipped;
    std::shared_ptr<View> other;

    Tree()
    {
        window->setFrame(Screen::main().bounds());
        window->setBackgroundColor(Color::hex(0x202040));
        card = add(*window, {40, 120, 200, 260}, Color::hex(0xEEEEEE));
        card->setCornerRadius(24);
        card->setClipsToBounds(true);
        badge = add(*card, {150, 10, 40, 40}, Color::hex(0xE03030));
        label = std::make_shared<Label>("Wait for it");
        label->setFont(Font::system(28, FontWeight::Bold));
        label->setTextColor(Color::hex(0x101010));
        label->setFrame({16, 80, 170, 40});
        card->addSubview(label);
        group = add(*window, {300, 500, 0, 0}, Color::clear());
        groupChild = add(*group, {-120, 20, 60, 60}, Color::hex(0x30C030));
        clipper = add(*window, {60, 600, 120, 80}, Color::hex(0x404040));
        clipper->setClipsToBounds(true);
        clipped = add(*clipper, {10, 10, 50, 50}, Color::hex(0xF0C000));
        other = add(*window, {180, 330, 120, 120}, Color::hex(0x3060E0));
    }

    static std::shared_ptr<View> add(View& parent, const Rect& frame, const Color& color)
    {
        auto view = std::make_shared<View>();
        view->setFrame(frame);
        view->setBackgroundColor(color);
        parent.addSubview(view);
        return view;
    }
};

// A host window's surface with the frames painted on it so far.
class Screenful {
public:
    Screenful(QSize size, double ratio)
        : surface_(size, ratio),
          image_(static_cast<int>(size.width() * ratio), static_cast<int>(size.height() * ratio), QImage::Format_RGB32),
          size_(size),
          ratio_(ratio)
    {
        image_.setDevicePixelRatio(ratio);
        image_.fill(Qt::magenta);
    }

    // The first frame, as after the window was exposed: all of the surface.
    void expose(Window& window)
    {
        (void)surface_.takeDamage(window);
        QPainter painter(&image_);
        surface_.paint(painter, &window, QRegion(QRect(QPoint(0, 0), size_)));
    }

    // One frame as the host window paints it: the region of the damage, over what is there.
    QRegion frame(Window& window)
    {
        const QRegion region = surface_.takeDamage(window);
        QPainter painter(&image_);
        EXPECT_TRUE(surface_.paint(painter, &window, region).isEmpty());
        return region;
    }

    // The whole window painted afresh.
    [[nodiscard]] QImage whole(Window& window) const
    {
        QImage image(image_.size(), image_.format());
        image.setDevicePixelRatio(ratio_);
        image.fill(Qt::cyan);
        QPainter painter(&image);
        surface_.paint(painter, &window, QRegion(QRect(QPoint(0, 0), size_)));
        return image;
    }

    [[nodiscard]] const QImage& image() const { return image_; }

private:
    HostSurface surface_;
    QImage image_;
    QSize size_;
    double ratio_;
};

// The pixels of `shown` that differ from `expected` by more than anti-aliasing does.
int differentPixels(const QImage& shown, const QImage& expected)
{
    constexpr int kTolerance = 48;
    int count = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            const int most =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (most > kTolerance) ++count;
        }
    }
    return count;
}

struct Change {
    std::string name;
    // Changes the tree; `frame` paints a frame in between, for changes made in steps.
    std::function<void(Tree&, const std::function<void()>& frame)> apply;
};

void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

const Change kChanges[] = {
    {"Move",
     [](Tree& t, auto&) {
         t.card->setCenter({t.card->center().x + 45, t.card->center().y + 30});
     }},
    {"Hide", [](Tree& t, auto&) { t.card->setHidden(true); }},
    {"Fade", [](Tree& t, auto&) { t.card->setAlpha(0.4); }},
    {"Rotate", [](Tree& t, auto&) { t.card->setTransform(AffineTransform::rotation(0.3)); }},
    {"ScaleUp", [](Tree& t, auto&) { t.badge->setTransform(AffineTransform::scale(2.5, 2.5)); }},
    {"RemoveSubview", [](Tree& t, auto&) { t.badge->removeFromSuperview(); }},
    {"RemoveView", [](Tree& t, auto&) { t.card->removeFromSuperview(); }},
    {"BackgroundColour", [](Tree& t, auto&) { t.other->setBackgroundColor(Color::hex(0xC03090)); }},
    {"ChildOfAMovedParent",
     [](Tree& t, auto&) {
         t.group->setCenter({t.group->center().x + 20, 420});
     }},
    {"ChildOutsideAClearParentFades", [](Tree& t, auto&) { t.group->setAlpha(0.3); }},
    {"ChildMovesInsideAClip",
     [](Tree& t, auto&) {
         t.clipped->setCenter({100, 40});
     }},
    {"BringToFront", [](Tree& t, auto&) { t.window->bringSubviewToFront(*t.card); }},
    {"ZPosition", [](Tree& t, auto&) { t.card->setZPosition(5); }},
    {"LabelText", [](Tree& t, auto&) { t.label->setText("Now"); }},
    {"Reparent", [](Tree& t, auto&) { t.other->addSubview(t.badge); }},
    {"AddSubview",
     [](Tree& t, auto&) {
         Tree::add(*t.other, {-30, -30, 50, 50}, Color::hex(0x00FFFF));
     }},
    {"ShownFromTransparent",
     [](Tree& t, const auto& frame) {
         t.other->setAlpha(0);
         frame();
         t.other->setCenter({250, 250});
         t.other->setAlpha(1);
     }},
    {"ChildMovedWhileItsParentWasHidden",
     [](Tree& t, const auto& frame) {
         t.card->setHidden(true);
         frame();
         t.badge->setCenter({30, 200});
         frame();
         t.card->setHidden(false);
     }},
    {"MovedTwiceBetweenFrames",
     [](Tree& t, auto&) {
         t.other->setCenter({100, 100});
         t.other->setCenter({300, 700});
     }},
    {"PresentedValue",
     [](Tree& t, auto&) {
         t.card->presentation().center = Point{200, 500};
         t.card->setNeedsDisplay();
     }},
};

class HostSurfaceDamageTests : public testing::TestWithParam<Change> {};

}  // namespace

TEST_P(HostSurfaceDamageTests, PaintingTheDamageOverThePreviousFrameShowsTheWholeNewFrame)
{
    const Size device = Screen::main().device().size;
    const auto width = static_cast<int>(device.width), height = static_cast<int>(device.height);
    // The device filling the surface at a whole ratio, and letterboxed at a fractional one.
    const struct {
        QSize size;
        double ratio;
    } surfaces[] = {{{width, height}, 2}, {{width + 37, height * 3 / 4}, 1.5}};
    for (const auto& [size, ratio] : surfaces) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " at " << ratio);
        Tree tree;
        Screenful screen(size, ratio);
        screen.expose(*tree.window);
        GetParam().apply(tree, [&] { screen.frame(*tree.window); });
        const QRegion last = screen.frame(*tree.window);
        EXPECT_FALSE(last.isEmpty());
        EXPECT_EQ(differentPixels(screen.image(), screen.whole(*tree.window)), 0);
    }
}

namespace {

// How far two images of the same size are apart: the largest difference of a channel, and
// how many pixels differ at all.
struct Difference {
    int most = 0;
    int pixels = 0;
};

Difference difference(const QImage& a, const QImage& b)
{
    Difference result;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            result.most = std::max(result.most, most);
            if (most > 0) ++result.pixels;
        }
    }
    return result;
}

}  // namespace

// The same frames painted in bands on several threads show what one band shows, but for
// anti-aliased edges that cross a band's edge.
TEST_P(HostSurfaceDamageTests, PaintingInBandsShowsWhatOneBandShows)
{
    const Size device = Screen::main().device().size;
    const QSize size(static_cast<int>(device.width), static_cast<int>(device.height));
    for (const double ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "at " << ratio);
        const auto paint = [&](int bands) {
            const RendererTestApi forced(bands);
            Tree tree;
            Screenful screen(size, ratio);
            screen.expose(*tree.window);
            GetParam().apply(tree, [&] { screen.frame(*tree.window); });
            EXPECT_FALSE(screen.frame(*tree.window).isEmpty());
            return screen.image();
        };
        const QImage one = paint(1);
        const Difference banded = difference(paint(7), one);
        EXPECT_LE(banded.most, 8);
        EXPECT_LE(banded.pixels, one.width() * one.height() / 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, HostSurfaceDamageTests, testing::ValuesIn(kChanges),
                         [](const auto& info) { return info.param.name; });

// Only what the tree paints opaquely is left out of the black behind it: a rounded view
// leaves its corners to what lies under it.
TEST(HostSurfaceTests, TheCornersOfARoundedViewShowWhatLiesBehindTheTree)
{
    const struct {
        const char* name;
        std::function<void(Window&)> round;
    } cases[] = {
        {"RoundedWindow", [](Window& window) { window.setCornerRadius(60); }},
        {"RoundedViewFillingAClearWindow",
         [](Window& window) {
             window.setBackgroundColor(Color::clear());
             Tree::add(window, window.bounds(), Color::hex(0xEEEEEE))->setCornerRadius(60);
         }},
    };
    const Size device = Screen::main().device().size;
    for (const auto& [name, round] : cases) {
        SCOPED_TRACE(name);
        auto window = std::make_shared<Window>();
        window->setFrame(Screen::main().bounds());
        window->setBackgroundColor(Color::hex(0xEEEEEE));
        round(*window);
        const Screenful screen(QSize(static_cast<int>(device.width), static_cast<int>(device.height)), 2);
        const QImage image = screen.whole(*window);
        EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::black)) << "the top left corner";
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(0xEE, 0xEE, 0xEE));
    }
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

}  // namespace

TEST(HostSurfaceTests, AFrameRepaintsOnlyTheRegionThatShowsWhatChanged)
{
    const Size device = Screen::main().device().size;
    const QSize size(static_cast<int>(device.width), static_cast<int>(device.height));
    Tree tree;
    auto far = std::make_shared<CountingView>();
    far->setFrame({300, 780, 40, 40});
    tree.window->addSubview(far);
    Screenful screen(size, 3);
    EXPECT_EQ(screen.frame(*tree.window).boundingRect(), QRect(QPoint(0, 0), size)) << "the first frame is whole";
    EXPECT_EQ(differentPixels(screen.image(), screen.whole(*tree.window)), 0);
    EXPECT_TRUE(screen.frame(*tree.window).isEmpty()) << "nothing changed";

    // A small view moves: its old and new places, out to whole pixels and one more.
    tree.badge->setCenter({tree.badge->center().x, tree.badge->center().y + 10});
    const int drawn = far->draws;
    EXPECT_EQ(screen.frame(*tree.window), QRegion(QRect(189, 129, 42, 52)));
    EXPECT_EQ(far->draws, drawn) << "a view away from the damage is not drawn";
    EXPECT_EQ(differentPixels(screen.image(), screen.whole(*tree.window)), 0);
    EXPECT_EQ(far->draws, drawn + 1);

    tree.window->damageAll();
    EXPECT_EQ(screen.frame(*tree.window).boundingRect(), QRect(QPoint(0, 0), size));
}
