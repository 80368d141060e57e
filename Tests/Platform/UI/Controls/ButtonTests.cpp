#include <gtest/gtest.h>

#include <memory>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Core/Window.h"
#include "Support/FixtureBundleScope.h"

using namespace platform;

namespace {

Touch touchAt(TouchPhase phase, Point location, std::uint64_t id = 1)
{
    return Touch{id, phase, location, 0};
}

struct ButtonTests : testing::Test {
    ButtonTests()
    {
        window->setFrame({0, 0, 400, 400});
        button->setFrame({100, 100, 100, 40});
        button->setTitle("Play");
        button->onTouchUpInside = [this] { ++taps; };
        streamSubscription = button->tapPublisher().subscribe([this](const Unit&) { ++streamTaps; });
        window->addSubview(button);
    }
    ~ButtonTests() override { streamSubscription.dispose(); }
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Button> button = std::make_shared<Button>();
    int taps = 0;
    int streamTaps = 0;
    Disposable streamSubscription;
};

}  // namespace

TEST_F(ButtonTests, TouchUpInsideCountsWithinTheSlopAroundTheBounds)
{
    struct Case {
        Point end;
        int expectedTaps;
    };
    // The bounds run from x 100 to 200; the slop adds 70 points on each side.
    for (const Case& testCase : {Case{{150, 120}, 1}, Case{{265, 120}, 1}, Case{{150, 205}, 1}, Case{{275, 120}, 0},
                                 Case{{150, 215}, 0}, Case{{25, 120}, 0}}) {
        taps = 0;
        streamTaps = 0;
        button->touchesBegan(touchAt(TouchPhase::Began, {150, 120}));
        EXPECT_TRUE(button->isHighlighted());
        button->touchesMoved(touchAt(TouchPhase::Moved, testCase.end));
        button->touchesEnded(touchAt(TouchPhase::Ended, testCase.end));
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_EQ(taps, testCase.expectedTaps) << testCase.end.x << ", " << testCase.end.y;
        EXPECT_EQ(streamTaps, testCase.expectedTaps) << "the tap stream sees the same taps";
    }
}

TEST_F(ButtonTests, HighlightFollowsTheTouchInAndOut)
{
    button->touchesBegan(touchAt(TouchPhase::Began, {150, 120}));
    button->touchesMoved(touchAt(TouchPhase::Moved, {350, 120}));
    EXPECT_FALSE(button->isHighlighted());
    button->touchesMoved(touchAt(TouchPhase::Moved, {190, 130}));
    EXPECT_TRUE(button->isHighlighted());
    // A second finger does not take over.
    button->touchesEnded(touchAt(TouchPhase::Ended, {150, 120}, 2));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(taps, 0);
    button->touchesCancelled(touchAt(TouchPhase::Cancelled, {150, 120}));
    EXPECT_FALSE(button->isHighlighted());
    button->touchesEnded(touchAt(TouchPhase::Ended, {150, 120}));
    EXPECT_EQ(taps, 0);
}

TEST_F(ButtonTests, DisabledButtonIsNeitherHighlightedNorTapped)
{
    button->setEnabled(false);
    button->touchesBegan(touchAt(TouchPhase::Began, {150, 120}));
    EXPECT_FALSE(button->isHighlighted());
    button->touchesEnded(touchAt(TouchPhase::Ended, {150, 120}));
    EXPECT_EQ(taps, 0);

    // Disabling mid-touch drops it.
    button->setEnabled(true);
    button->touchesBegan(touchAt(TouchPhase::Began, {150, 120}));
    button->setEnabled(false);
    EXPECT_FALSE(button->isHighlighted());
    button->touchesEnded(touchAt(TouchPhase::Ended, {150, 120}));
    EXPECT_EQ(taps, 0);
}

TEST_F(ButtonTests, HandlerMayReleaseTheButton)
{
    std::weak_ptr<Button> weak = button;
    button->onTouchUpInside = [this] {
        button->removeFromSuperview();
        button.reset();
    };
    Button* raw = button.get();
    raw->touchesBegan(touchAt(TouchPhase::Began, {150, 120}));
    raw->touchesEnded(touchAt(TouchPhase::Ended, {150, 120}));
    EXPECT_TRUE(weak.expired());
}

TEST_F(ButtonTests, TitlesAndColoursFollowTheState)
{
    button->setTitle("Pressed", ControlState::Highlighted);
    button->setTitleColor(Color::hex(0x111111));
    button->setTitleColor(Color::hex(0x999999), ControlState::Disabled);
    button->setTitleColor(Color::hex(0xFF0000), ControlState::Selected);
    struct Case {
        bool highlighted, enabled, selected;
        const char* title;
        Color color;
    };
    for (const Case& testCase : {Case{false, true, false, "Play", Color::hex(0x111111)},
                                 Case{true, true, false, "Pressed", Color::hex(0x111111)},
                                 Case{false, false, false, "Play", Color::hex(0x999999)},
                                 Case{false, true, true, "Play", Color::hex(0xFF0000)}}) {
        button->setEnabled(testCase.enabled);
        button->setHighlighted(testCase.highlighted);
        button->setSelected(testCase.selected);
        EXPECT_EQ(button->currentTitle(), testCase.title);
        EXPECT_EQ(button->titleLabel().text(), testCase.title);
        EXPECT_EQ(button->titleLabel().textColor(), testCase.color) << testCase.title;
    }
}

TEST_F(ButtonTests, StyledTitleCarriesUnderlineFontAndColour)
{
    button->setStyledTitle(
        StyledText{"Terms of use", Font::system(13, FontWeight::Semibold), Color::hex(0x3366FF), true});
    EXPECT_EQ(button->currentTitle(), "Terms of use");
    EXPECT_EQ(button->titleLabel().text(), "Terms of use");
    EXPECT_TRUE(button->titleLabel().isUnderlined());
    EXPECT_EQ(button->titleLabel().font(), Font::system(13, FontWeight::Semibold));
    EXPECT_EQ(button->titleLabel().textColor(), Color::hex(0x3366FF));
    button->setStyledTitle(std::nullopt);
    EXPECT_EQ(button->titleLabel().text(), "Play");
    EXPECT_FALSE(button->titleLabel().isUnderlined());
}

TEST_F(ButtonTests, ImageSitsBesideTheTitleAndSizesTheButton)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    const Size titleOnly = button->intrinsicContentSize();
    EXPECT_EQ(titleOnly, button->titleLabel().intrinsicContentSize());

    button->setImage(Image::named("twoTone"));
    button->setContentEdgeInsets({5, 10, 5, 10});
    const Size withImage = button->intrinsicContentSize();
    EXPECT_EQ(withImage.width, titleOnly.width + 20 + 20);
    EXPECT_EQ(withImage.height, std::max(titleOnly.height, 10.0) + 10);

    window->layoutIfNeeded();
    const Rect image = button->imageView().frame();
    const Rect title = button->titleLabel().frame();
    EXPECT_EQ(image.size, (Size{20, 10}));
    EXPECT_DOUBLE_EQ(image.maxX(), title.minX());
    EXPECT_DOUBLE_EQ((image.minX() + title.maxX()) / 2, 50);  // centred in the bounds
    EXPECT_DOUBLE_EQ(image.midY(), 20);

    button->setImageEdgeInsets({0, 0, 0, 8});
    button->setTitleEdgeInsets({0, 8, 0, 0});
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(button->imageView().frame().minX(), image.minX() - 4);
    EXPECT_DOUBLE_EQ(button->titleLabel().frame().minX(), title.minX() + 4);
}

TEST_F(ButtonTests, TouchesLandOnTheButtonNotItsParts)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    button->setImage(Image::named("twoTone"));
    window->layoutIfNeeded();
    EXPECT_EQ(window->hitTest(button->titleLabel().convertToWindow({2, 2})), button.get());
    EXPECT_EQ(window->hitTest(button->imageView().convertToWindow({2, 2})), button.get());
    EXPECT_EQ(button->typeName(), "Button");
}
