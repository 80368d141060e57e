#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Support/ManualFrameSource.h"

using namespace platform;

namespace {

AnimationOptions linear(double duration, double delay = 0)
{
    AnimationOptions options;
    options.duration = duration;
    options.delay = delay;
    options.curve = AnimationCurve::Linear;
    return options;
}

struct AnimationTests : testing::Test {
    AnimationTests()
    {
        MainQueue::install(queue);
        window->setFrame({0, 0, 400, 400});
        window->onNeedsDisplay = [this] { ++displayRequests; };
        view->setFrame({0, 0, 20, 20});
        window->addSubview(view);
    }
    ~AnimationTests() override
    {
        Animation::removeAllAnimations();
        queue->advance(1);
        MainQueue::install(nullptr);
    }

    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> view = std::make_shared<View>();
    std::vector<bool> completions;
    int displayRequests = 0;
    std::function<void(bool)> record = [this](bool finished) { completions.push_back(finished); };
};

}  // namespace

TEST_F(AnimationTests, LinearAnimationIsHalfwayAtHalfTheDuration)
{
    Animation::animate(
        linear(0.32),
        [&] {
            view->setCenter({110, 10});
            view->setAlpha(0.5);
            view->setBackgroundColor(Color::hex(0xFF0000));
        },
        record);
    // The model takes the new values at once; the screen still shows the old ones.
    EXPECT_EQ(view->center(), (Point{110, 10}));
    EXPECT_EQ(view->presentedCenter(), (Point{10, 10}));

    queue->advance(160);
    EXPECT_DOUBLE_EQ(view->presentedCenter().x, 60);
    EXPECT_DOUBLE_EQ(view->presentedAlpha(), 0.75);
    EXPECT_NEAR(view->presentedBackgroundColor().red, 0.5, 1e-9);
    EXPECT_NEAR(view->presentedBackgroundColor().alpha, 0.5, 1e-9);
    EXPECT_GE(displayRequests, 10);
    EXPECT_TRUE(Animation::isAnimating(*view));

    queue->advance(160);
    EXPECT_EQ(view->presentedCenter(), (Point{110, 10}));
    EXPECT_FALSE(view->presentation().center.has_value());
    EXPECT_FALSE(view->presentation().alpha.has_value());
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(AnimationTests, CurvesShapeTheProgress)
{
    struct Case {
        AnimationCurve curve;
        double low, high;  // the progress at a quarter of the duration lies between
        bool symmetric;
    };
    for (const Case& testCase :
         {Case{AnimationCurve::Linear, 0.249, 0.251, true}, Case{AnimationCurve::EaseIn, 0.05, 0.15, false},
          Case{AnimationCurve::EaseOut, 0.3, 0.5, false}, Case{AnimationCurve::EaseInOut, 0.08, 0.2, true}}) {
        view->setCenter({0, 0});
        AnimationOptions options = linear(0.64);
        options.curve = testCase.curve;
        Animation::animate(options, [&] { view->setCenter({100, 0}); });
        queue->advance(160);
        const double progress = view->presentedCenter().x / 100;
        EXPECT_GT(progress, testCase.low) << static_cast<int>(testCase.curve);
        EXPECT_LT(progress, testCase.high) << static_cast<int>(testCase.curve);
        queue->advance(320);
        if (testCase.symmetric) {
            EXPECT_NEAR(view->presentedCenter().x, 100 - progress * 100, 1e-4) << static_cast<int>(testCase.curve);
        }
        queue->advance(1000);
    }
}

TEST_F(AnimationTests, SpringOvershootsAndEndsExactlyAtItsTarget)
{
    AnimationOptions options;
    options.duration = 0.8;
    options.spring = SpringParameters{0.3, 0};
    Animation::animate(
        options, [&] { view->setTransform(AffineTransform::translation(100, 0)); }, record);

    double furthest = 0;
    for (int step = 0; step < 49; ++step) {
        queue->advance(Animation::kTickInterval);
        furthest = std::max(furthest, view->presentedTransform().tx);
    }
    EXPECT_GT(furthest, 110);
    EXPECT_TRUE(completions.empty());
    queue->advance(Animation::kTickInterval);
    EXPECT_EQ(view->presentedTransform(), AffineTransform::translation(100, 0));
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(AnimationTests, SpringsOfEveryDampingSettleWithinTheDuration)
{
    for (const SpringParameters spring : {SpringParameters{0.5, 0}, SpringParameters{1, 0}, SpringParameters{1, 3},
                                          SpringParameters{2, 0}, SpringParameters{0.7, -2}}) {
        view->setCenter({0, 0});
        AnimationOptions options;
        options.duration = 0.5;
        options.spring = spring;
        Animation::animate(options, [&] { view->setCenter({100, 0}); });
        queue->advance(480);
        EXPECT_NEAR(view->presentedCenter().x, 100, 1) << spring.dampingRatio << " " << spring.initialVelocity;
        queue->advance(32);
        EXPECT_EQ(view->presentedCenter().x, 100);
    }
}

TEST_F(AnimationTests, CompletionRunsOnceAndNeverInsideAnimate)
{
    int runs = 0;
    Animation::animate(
        0.1, [&] { view->setAlpha(0.2); }, [&](bool) { ++runs; });
    Animation::animate(
        0.1, [] {}, [&](bool finished) { runs += finished ? 10 : 100; });  // nothing to animate
    EXPECT_EQ(runs, 0);
    queue->advance(5000);
    EXPECT_EQ(runs, 11);
}

TEST_F(AnimationTests, ReplacedAnimationCompletesWithFalseAndTheNewOneStartsWhereItWas)
{
    Animation::animate(
        linear(1),
        [&] {
            view->setCenter({1010, 10});
        },
        record);
    queue->advance(496);
    const double shown = view->presentedCenter().x;
    EXPECT_NEAR(shown, 506, 1);

    std::vector<bool> second;
    Animation::animate(
        linear(0.32),
        [&] {
            view->setCenter({10, 10});
        },
        [&](bool finished) { second.push_back(finished); });
    EXPECT_EQ(view->presentedCenter().x, shown);
    queue->advance(16);
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_NEAR(view->presentedCenter().x, shown + (10 - shown) * 16 / 320, 1e-6);
    queue->advance(1000);
    EXPECT_EQ(view->presentedCenter().x, 10);
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(AnimationTests, DelayHoldsTheOldValueUntilItStarts)
{
    Animation::animate(
        linear(0.32, 0.5),
        [&] {
            view->setCenter({110, 10});
        },
        record);
    queue->advance(496);
    EXPECT_EQ(view->presentedCenter().x, 10);
    queue->advance(160);
    EXPECT_NEAR(view->presentedCenter().x, 60, 5.1);
    queue->advance(500);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(AnimationTests, NoTimerRunsWhenNothingAnimates)
{
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
    Animation::animate(
        0.2, [&] { view->setAlpha(0); }, record);
    EXPECT_EQ(queue->pendingTaskCount(), 1u);
    queue->advance(300);
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
    EXPECT_FALSE(Animation::isAnimating());
    const int requests = displayRequests;
    queue->advance(1000);
    EXPECT_EQ(displayRequests, requests);
}

TEST_F(AnimationTests, TouchesAreHeldBackOnlyOnViewsAnimatedWithoutAllowingInteraction)
{
    const auto other = std::make_shared<View>();
    AnimationOptions options = linear(0.2);
    options.allowUserInteraction = true;
    Animation::animate(options, [&] { view->setAlpha(0.5); });
    EXPECT_FALSE(Animation::isHoldingTouches(*view));
    // Held during the delay as well, and only the animated view.
    Animation::animate(linear(0.3, 0.1), [&] { view->setCenter({50, 50}); });
    EXPECT_TRUE(Animation::isHoldingTouches(*view));
    EXPECT_FALSE(Animation::isHoldingTouches(*other));
    queue->advance(416);
    EXPECT_FALSE(Animation::isHoldingTouches(*view));
}

TEST_F(AnimationTests, RemoveAllShowsTheModelAndCompletesWithFalse)
{
    auto other = std::make_shared<View>();
    window->addSubview(other);
    Animation::animate(
        linear(1),
        [&] {
            view->setCenter({110, 10});
            other->setAlpha(0);
        },
        record);
    queue->advance(100);
    Animation::removeAll(*view);
    EXPECT_EQ(view->presentedCenter(), view->center());
    EXPECT_TRUE(completions.empty());  // the other view still animates
    EXPECT_LT(other->presentedAlpha(), 1);
    Animation::removeAll(*other);
    queue->advance(1);
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(AnimationTests, ZeroDurationAppliesAtOnceAndStopsARunningAnimation)
{
    Animation::animate(
        linear(1),
        [&] {
            view->setCenter({110, 10});
        },
        record);
    queue->advance(100);
    Animation::animate(linear(0), [&] { view->setCenter({20, 20}); });
    EXPECT_EQ(view->presentedCenter(), (Point{20, 20}));
    queue->advance(1);
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(AnimationTests, ReleasedViewEndsItsAnimation)
{
    Animation::animate(
        linear(1), [&] { view->setAlpha(0); }, record);
    view->removeFromSuperview();
    view.reset();
    queue->advance(100);
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
}

// A display that gives frames late and unevenly: the motion follows the frames' times and
// ends on time; a change of source in the middle keeps its timing.
struct AnimationOnADisplayTests : AnimationTests {
    AnimationOnADisplayTests() { FrameClock::main().setSource(display); }
    ~AnimationOnADisplayTests() override { FrameClock::main().setSource(nullptr); }

    // Lets main-queue time pass to `time` and has the display show a frame then.
    void frameAt(Milliseconds time)
    {
        queue->advance(time - queue->now());
        display->frame(time);
    }

    std::shared_ptr<ManualFrameSource> display = std::make_shared<ManualFrameSource>();
};

TEST_F(AnimationOnADisplayTests, LateFramesShowTheMotionFurtherOnAndItEndsOnTime)
{
    const auto across = [&] { view->setCenter(Point{310, 10}); };
    Animation::animate(linear(0.3), across, record);
    EXPECT_TRUE(display->wantsFrames());
    frameAt(7);
    EXPECT_DOUBLE_EQ(view->presentedCenter().x, 17);
    // A frame that took long: the view is where the time says, not one step on.
    frameAt(250);
    EXPECT_DOUBLE_EQ(view->presentedCenter().x, 260);
    EXPECT_TRUE(completions.empty());
    // The next frame comes after the end: the animation is over in that frame.
    frameAt(333);
    EXPECT_EQ(view->presentedCenter(), (Point{310, 10}));
    EXPECT_FALSE(view->presentation().center.has_value());
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(display->wantsFrames()) << "nothing moves: the display is asked for nothing";
    queue->advance(1000);
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
}

TEST_F(AnimationOnADisplayTests, ASwapOfSourceMidAnimationKeepsItsTiming)
{
    FrameClock::main().setSource(nullptr);  // starts on the main queue's interval
    const auto across = [&] { view->setCenter(Point{330, 10}); };
    Animation::animate(linear(0.32), across, record);
    queue->advance(160);
    EXPECT_DOUBLE_EQ(view->presentedCenter().x, 170);

    FrameClock::main().setSource(display);
    EXPECT_TRUE(display->wantsFrames());
    queue->advance(40);
    EXPECT_DOUBLE_EQ(view->presentedCenter().x, 170) << "the queue's frames stopped with the swap";
    display->frame(queue->now());
    EXPECT_DOUBLE_EQ(view->presentedCenter().x, 210);

    FrameClock::main().setSource(nullptr);
    EXPECT_FALSE(display->wantsFrames());
    queue->advance(80);
    EXPECT_DOUBLE_EQ(view->presentedCenter().x, 290);
    EXPECT_TRUE(completions.empty());
    queue->advance(48);  // the first frame at or after the end, 328
    EXPECT_EQ(view->presentedCenter(), (Point{330, 10}));
    EXPECT_EQ(completions, std::vector<bool>{true});
}
