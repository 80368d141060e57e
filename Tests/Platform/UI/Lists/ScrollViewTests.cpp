#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Rx/MainQueueFixture.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Lists/ScrollView.h"
#include "Platform/UI/Lists/TouchScript.h"
#include "Support/ManualFrameSource.h"

using namespace platform;

namespace {

class ScrollViewTests : public MainQueueFixture {
protected:
    void SetUp() override
    {
        MainQueueFixture::SetUp();
        window->setFrame({0, 0, 100, 100});
        scrollView->setFrame({0, 0, 100, 100});
        // Content of 1000 in a view of 100 gives a vertical range of 0 to 900.
        scrollView->setContentSize({100, 1000});
        window->addSubview(scrollView);
        // Attached after the frame and content size are set, so the counters start at zero for the
        // test itself.
        scrollView->onScroll = [this](ScrollView&) { ++scrolls; };
        scrollView->onEndDecelerating = [this](ScrollView&) { ++endedDecelerating; };
        scrollView->onEndScrollingAnimation = [this](ScrollView&) { ++endedAnimations; };
    }

    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> scrollView = std::make_shared<ScrollView>();
    TouchScript touches{*window, *queue};
    int scrolls = 0;
    int endedDecelerating = 0;
    int endedAnimations = 0;
};

}  // namespace

TEST_F(ScrollViewTests, ADragMovesTheBoundsOriginSoSubviewsFollow)
{
    auto item = std::make_shared<View>();
    // At offset 60 this item appears at y 90 to 140, so the hit test at y = 95 finds it. Before
    // the drag it lay below the visible area.
    item->setFrame({0, 150, 100, 50});
    scrollView->addSubview(item);

    touches.drag({50, 90}, {50, 30}, 6, 600, 200);

    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 60}));
    EXPECT_EQ(scrollView->bounds().origin, (Point{0, 60}));
    EXPECT_GT(scrolls, 0);
    EXPECT_EQ(window->hitTest({50, 95}), item.get());
    EXPECT_EQ(queue->pendingTaskCount(), 0u) << "a drag that ends at rest leaves no ticks behind";
}

TEST_F(ScrollViewTests, AFlickDeceleratesThenStopsAndGoesIdle)
{
    // Covers 60 points in 60 ms with no rest before the release, so the content is still moving
    // when the finger lifts.
    touches.drag({50, 90}, {50, 30}, 3, 60);
    const double released = scrollView->contentOffset().y;
    EXPECT_EQ(released, 60);
    EXPECT_TRUE(scrollView->isDecelerating());

    // Two equal intervals of 100 ms: the distance covered in the second must be shorter than in
    // the first.
    queue->advance(100);
    const double early = scrollView->contentOffset().y;
    queue->advance(100);
    const double later = scrollView->contentOffset().y;
    EXPECT_GT(early, released);
    EXPECT_LT(later - early, early - released) << "the speed decays";

    queue->advance(10'000);
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_EQ(endedDecelerating, 1);
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
    EXPECT_LE(scrollView->contentOffset().y, 900);
}

TEST_F(ScrollViewTests, AFlickTravelsTheSameWayAtAnyPaceOfFrames)
{
    // Long enough that the flick ends by slowing down and not at the content edge, which would
    // hide differences between frame rates.
    scrollView->setContentSize({100, 10'000});
    // The offset 144 ms after the release (on a frame of the main queue's) and where the
    // content comes to rest, with frames `pace` apart from a display (0: the main queue's).
    const auto flick = [&](Milliseconds pace) {
        auto display = std::make_shared<ManualFrameSource>();
        // With a pace of 0 the clock keeps its default source, and advancing the queue alone
        // produces the frames.
        if (pace > 0) FrameClock::main().setSource(display);
        scrollView->setContentOffset({0, 0});
        touches.drag({50, 90}, {50, 30}, 3, 60);
        const Milliseconds released = queue->now();
        std::vector<double> offsets;
        // The limit of 1000 frames ends the loop even if the deceleration never does.
        for (int frame = 0; frame < 1000 && scrollView->isDecelerating(); ++frame) {
            const Milliseconds step = pace > 0 ? pace : ScrollView::kTickInterval;
            // Shortens the step that would pass the 144 ms mark. At a pace of 7, twenty frames
            // reach 140, so the next step is 4 ms; at 45, three frames reach 135 and the next is 9
            // ms.
            if (offsets.empty() && queue->now() + step > released + 144) {
                queue->advance(released + 144 - queue->now());
                if (pace > 0) display->frame(queue->now());
                offsets.push_back(scrollView->contentOffset().y);
                continue;
            }
            queue->advance(step);
            if (pace > 0) display->frame(queue->now());
        }
        offsets.push_back(scrollView->contentOffset().y);
        // The clock is shared through main(), so the display has to be detached before the next
        // flick or test uses it.
        FrameClock::main().setSource(nullptr);
        return offsets;
    };
    const std::vector<double> steady = flick(0);
    // One offset at 144 ms and one at rest. A flick that stopped before the mark would give a
    // single value.
    ASSERT_EQ(steady.size(), 2u);
    EXPECT_GT(steady[1], steady[0]);
    for (const Milliseconds pace : {7, 45}) {
        const std::vector<double> paced = flick(pace);
        ASSERT_EQ(paced.size(), 2u) << pace;
        EXPECT_NEAR(paced[0], steady[0], 1e-6) << pace;
        EXPECT_NEAR(paced[1], steady[1], 1e-6) << pace;
    }
    // One steady flick and two paced ones, each reporting its end once.
    EXPECT_EQ(endedDecelerating, 3);
}

TEST_F(ScrollViewTests, DecelerationStopsAtTheContentEdge)
{
    // The drag adds 40 and releases at 890 with speed left, so the remaining 10 points to the
    // limit of 900 are soon used up.
    scrollView->setContentOffset({0, 850});
    touches.drag({50, 90}, {50, 50}, 2, 20);
    queue->advance(5'000);
    EXPECT_EQ(scrollView->contentOffset().y, 900);
    EXPECT_EQ(endedDecelerating, 1);
}

TEST_F(ScrollViewTests, DraggingPastAnEdgeRubberBandsAndSpringsBack)
{
    // Pulls 40 points down from the top. Past the edge the content follows at half the distance,
    // giving -20.
    touches.drag({50, 10}, {50, 50}, 4, 400);
    EXPECT_EQ(scrollView->contentOffset().y, -20) << "half the drag past the edge";
    queue->advance(ScrollView::kScrollAnimationDuration + ScrollView::kTickInterval);
    EXPECT_EQ(scrollView->contentOffset().y, 0);
    EXPECT_EQ(endedDecelerating, 1);

    scrollView->setBounces(false);
    touches.drag({50, 10}, {50, 50}, 4, 400);
    EXPECT_EQ(scrollView->contentOffset().y, 0);
}

TEST_F(ScrollViewTests, ContentNoLargerThanTheViewDoesNotScrollUnlessAlwaysBouncing)
{
    scrollView->setContentSize({100, 100});
    touches.drag({50, 90}, {50, 30}, 6, 600, 200);
    EXPECT_EQ(scrollView->contentOffset().y, 0);

    scrollView->setAlwaysBounceVertical(true);
    // Content as large as the view has no range, so the whole 60-point drag lies past the edge and
    // is halved to 30. The offset is read before time passes, while it is still stretched.
    touches.drag({50, 90}, {50, 30}, 6, 600);
    EXPECT_EQ(scrollView->contentOffset().y, 30);
}

TEST_F(ScrollViewTests, ScrollingSwitchedOffIgnoresDragsButNotCode)
{
    scrollView->setScrollEnabled(false);
    touches.drag({50, 90}, {50, 30}, 6, 600, 200);
    EXPECT_EQ(scrollView->contentOffset().y, 0);

    scrollView->setContentOffset({0, 400});
    EXPECT_EQ(scrollView->contentOffset().y, 400);
}

TEST_F(ScrollViewTests, AnimatedOffsetArrivesAfterTheDurationAndReportsOnce)
{
    scrollView->setContentOffset({0, 300}, Animated::Yes);
    EXPECT_TRUE(scrollView->isScrollAnimating());
    queue->advance(ScrollView::kScrollAnimationDuration / 2);
    const double halfway = scrollView->contentOffset().y;
    EXPECT_GT(halfway, 150) << "eased out: more than half the way at half the time";
    EXPECT_LT(halfway, 300);
    // Brings the total to one and a half durations, well past the end, to show that the arrival is
    // reported just once.
    queue->advance(ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(scrollView->contentOffset().y, 300);
    EXPECT_EQ(endedAnimations, 1);
    EXPECT_EQ(endedDecelerating, 0);
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
}

TEST_F(ScrollViewTests, AnImmediateOffsetStopsARunningAnimation)
{
    scrollView->setContentOffset({0, 300}, Animated::Yes);
    queue->advance(50);
    // Replaces the animation after 50 ms. The second that follows would reveal any tick still
    // pulling towards 300, and a cancelled animation does not report an end.
    scrollView->setContentOffset({0, 20});
    queue->advance(1'000);
    EXPECT_EQ(scrollView->contentOffset().y, 20);
    EXPECT_EQ(endedAnimations, 0);
}

namespace {
struct PagingCase {
    std::string name{};
    double startOffset = 0;
    // Negative values move the finger to the right, which lowers the offset.
    double distance = 0;  // finger movement to the left
    Milliseconds duration = 0;
    Milliseconds hold = 0;
    double expectedOffset = 0;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PagingCase. Failures then print the case name instead of raw bytes.
void PrintTo(const PagingCase& pagingCase, std::ostream* out)
{
    *out << pagingCase.name;
}

class ScrollViewPagingTests : public ScrollViewTests, public testing::WithParamInterface<PagingCase> {};
}  // namespace

TEST_P(ScrollViewPagingTests, ADragComesToRestOnAPage)
{
    const PagingCase& c = GetParam();
    // Four pages of 100 points, so the last one rests at 300.
    scrollView->setContentSize({400, 100});
    scrollView->setPagingEnabled(true);
    scrollView->setContentOffset({c.startOffset, 0});

    touches.drag({90, 50}, {90 - c.distance, 50}, 5, c.duration, c.hold);
    // Long enough for the move to the chosen page to finish, including its last tick.
    queue->advance(ScrollView::kScrollAnimationDuration + ScrollView::kTickInterval);

    EXPECT_EQ(scrollView->contentOffset(), (Point{c.expectedOffset, 0}));
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
}

// A slow drag settles on the nearest page: 40 returns to 0 and 60 goes on to 100. A quick one
// turns the page in its direction: 20 points from 100 reach just 120, yet it rests at 200. From
// 300 there is no further page, so the flick stays. The name function supplies test names, which
// googletest requires to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewPagingTests,
                         testing::Values(PagingCase{"SlowShortDragReturns", 0, 40, 500, 200, 0},
                                         PagingCase{"SlowLongDragTurns", 0, 60, 500, 200, 100},
                                         PagingCase{"QuickShortFlickTurns", 100, 20, 40, 0, 200},
                                         PagingCase{"BackwardFlickTurnsBack", 200, -20, 40, 0, 100},
                                         PagingCase{"FlickAtTheLastPageStays", 300, 20, 40, 0, 300}),
                         [](const testing::TestParamInfo<PagingCase>& info) { return info.param.name; });

TEST_F(ScrollViewTests, TheWheelScrollsWhatIsUnderThePointerWithinTheRestingRange)
{
    auto item = std::make_shared<View>();
    item->setFrame({0, 0, 100, 50});
    scrollView->addSubview(item);
    scrollView->setContentInset({10, 0, 20, 0});

    // Offered to the view under the pointer, which passes it up to the scroll view.
    EXPECT_TRUE(window->sendWheel({50, 20}, {0, 48}));
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 48}));
    EXPECT_TRUE(window->sendWheel({50, 20}, {0, 2.5})) << "a touchpad's small pixel steps";
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 50.5}));
    EXPECT_GT(scrolls, 0);

    // No further than a drag comes to rest: the inset at either end, never past it.
    EXPECT_TRUE(window->sendWheel({50, 50}, {0, 5000}));
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 1000 + 20 - 100}));
    EXPECT_TRUE(window->sendWheel({50, 50}, {0, -5000}));
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, -10}));

    // Only along an axis it can be dragged on; scrolling off leaves it to what lies around.
    EXPECT_FALSE(window->sendWheel({50, 50}, {48, 0}));
    scrollView->setScrollEnabled(false);
    EXPECT_FALSE(window->sendWheel({50, 50}, {0, 48}));
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, -10}));
    EXPECT_EQ(queue->pendingTaskCount(), 0u) << "the wheel moves the content at once, with no ticks";
}

TEST_F(ScrollViewTests, OneWheelGestureTurnsAPagerByOnePage)
{
    // A horizontal pager of three pages, with a vertical list on its first page.
    scrollView->setContentSize({300, 100});
    scrollView->setPagingEnabled(true);
    auto list = std::make_shared<ScrollView>();
    list->setFrame({0, 0, 100, 100});
    list->setContentSize({100, 400});
    scrollView->addSubview(list);

    EXPECT_TRUE(window->sendWheel({50, 50}, {0, 30}));
    EXPECT_EQ(list->contentOffset(), (Point{0, 30})) << "vertical: the list's";
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0}));

    // A touchpad swipe: many small horizontal steps close together turn one page.
    for (int step = 0; step < 20; ++step) {
        EXPECT_TRUE(window->sendWheel({50, 50}, {8, 0})) << step;
        queue->advance(10);
    }
    queue->advance(ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(scrollView->contentOffset(), (Point{100, 0}));
    EXPECT_EQ(list->contentOffset(), (Point{0, 30}));

    // After a pause, one wheel notch turns the next; backwards turns back; never past the ends.
    queue->advance(ScrollView::kWheelGestureGap);
    window->sendWheel({50, 50}, {48, 0});
    queue->advance(ScrollView::kScrollAnimationDuration + ScrollView::kWheelGestureGap);
    EXPECT_EQ(scrollView->contentOffset(), (Point{200, 0}));
    window->sendWheel({50, 50}, {48, 0});
    queue->advance(ScrollView::kScrollAnimationDuration + ScrollView::kWheelGestureGap);
    EXPECT_EQ(scrollView->contentOffset(), (Point{200, 0}));
    window->sendWheel({50, 50}, {-48, 0});
    queue->advance(ScrollView::kScrollAnimationDuration + ScrollView::kTickInterval);
    EXPECT_EQ(scrollView->contentOffset(), (Point{100, 0}));
    EXPECT_GT(endedAnimations, 0);
}
