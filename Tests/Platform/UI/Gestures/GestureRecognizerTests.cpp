/*
 * Plays scripted touches on one view and checks which gesture recognisers act and which touches
 * the view still receives. A test attaches recognisers to a GestureStage and calls `touch`, which
 * moves the fixture's clock between events, so that speed and press length follow from the script
 * and not from real time. Actions append to `recognised` and the view writes its own log, and the
 * tests compare these with the expected sequences. Later tests replace an action to read the pan's
 * values or to remove the view in the middle of a touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/UI/Gestures/PanGestureRecognizer.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"
#include "Platform/UI/Gestures/TapGestureRecognizer.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::ScreenFixture;

namespace {

// Records the touches the view itself receives.
class TouchLogView : public View {
public:
    std::vector<std::string> log;
    void touchesBegan(const Touch&) override { log.push_back("began"); }
    void touchesMoved(const Touch&) override
    {
        // A run of moves is logged once, so the expected logs do not depend on the number of
        // steps.
        if (log.empty() || log.back() != "moved") log.push_back("moved");
    }
    void touchesEnded(const Touch&) override { log.push_back("ended"); }
    void touchesCancelled(const Touch&) override { log.push_back("cancelled"); }
};

// A window with one 300 × 300 view at (40, 100) carrying a tap, a swipe in every
// direction and a pan; each recogniser writes what it saw into `recognised`.
struct GestureStage {
    ScreenFixture screen;
    std::shared_ptr<TouchLogView> target = std::make_shared<TouchLogView>();
    std::shared_ptr<TapGestureRecognizer> tap = std::make_shared<TapGestureRecognizer>();
    std::shared_ptr<SwipeGestureRecognizer> swipe = std::make_shared<SwipeGestureRecognizer>(
        SwipeDirection::Left | SwipeDirection::Right | SwipeDirection::Up | SwipeDirection::Down);
    std::shared_ptr<PanGestureRecognizer> pan = std::make_shared<PanGestureRecognizer>();
    std::vector<std::string> recognised;

    // The actions capture this stage, so it must stay where it was built and not be copied. No
    // recogniser is attached yet; each test picks the ones it needs.
    GestureStage()
    {
        target->setFrame({40, 100, 300, 300});
        screen.window().addSubview(target);
        tap->onAction = [this](GestureRecognizer&) { recognised.push_back("tap"); };
        swipe->onAction = [this](GestureRecognizer&) {
            recognised.push_back("swipe " + std::string(swipeDirectionName(swipe->direction())));
        };
        // A pan acts repeatedly during one touch. Only its beginning and end are written down,
        // which keeps the expected lists independent of the number of moves.
        pan->onAction = [this](GestureRecognizer& recognizer) {
            if (recognizer.state() == GestureState::Began) recognised.push_back("pan");
            if (recognizer.state() == GestureState::Ended) recognised.push_back("pan ended");
        };
    }
    void addAll()
    {
        target->addGestureRecognizer(tap);
        target->addGestureRecognizer(swipe);
        target->addGestureRecognizer(pan);
    }
    // A touch at the view's centre that moves by `steps` (each step dx, dy after dt ms).
    struct Step {
        double dx, dy;
        Milliseconds dt;
    };
    void touch(const std::vector<Step>& steps, Milliseconds holdBeforeLift = 0)
    {
        // The view's centre in window coordinates: 40 + 150 and 100 + 150.
        Point at{190, 250};
        screen.sendTouch(TouchPhase::Began, at);
        for (const Step& step : steps) {
            // Time passes before the move, so a step of 30 points after 15 ms is a speed of 2000
            // points a second. Without it all events would share one instant.
            screen.queue().advance(step.dt);
            at = at + Point{step.dx, step.dy};
            screen.sendTouch(TouchPhase::Moved, at);
        }
        // With no steps this is the whole length of the press.
        screen.queue().advance(holdBeforeLift);
        screen.sendTouch(TouchPhase::Ended, at);
    }
};

std::vector<GestureStage::Step> repeated(int count, double dx, double dy, Milliseconds dt)
{
    return std::vector<GestureStage::Step>(static_cast<std::size_t>(count), {dx, dy, dt});
}

}  // namespace

TEST(GestureRecognizerTests, DecidesBetweenTapSwipeAndPanOnOneView)
{
    struct Case {
        const char* what;
        std::vector<GestureStage::Step> steps;
        Milliseconds hold;
        std::vector<std::string> expected;
    };
    // The flicks cover 300 points in 150 ms, far past the view's edge, and still count for it. The
    // slow drag makes 30 points in 600 ms, the short stroke 40 points in 60 ms, and the diagonal
    // one favours no direction, so these three fall to the pan. The wobble is never more than
    // about 5 points from its start.
    const std::vector<Case> cases{
        {"a tap", {}, 0, {"tap"}},
        {"a tap with a wobble under 10 points", {{4, 3, 30}, {-2, 2, 30}}, 0, {"tap"}},
        {"a press held too long", {}, 700, {}},
        {"a short slow drag", repeated(6, 5, 0, 100), 0, {"pan", "pan ended"}},
        {"a quick flick left", repeated(10, -30, 0, 15), 0, {"swipe left"}},
        {"a quick flick right", repeated(10, 30, 0, 15), 0, {"swipe right"}},
        {"a quick flick up", repeated(10, 0, -30, 15), 0, {"swipe up"}},
        {"a quick flick down", repeated(10, 0, 30, 15), 0, {"swipe down"}},
        {"a quick diagonal stroke", repeated(10, 20, 20, 15), 0, {"pan", "pan ended"}},
        {"a stroke too short for a swipe", repeated(4, 10, 0, 15), 0, {"pan", "pan ended"}},
    };
    for (const Case& testCase : cases) {
        // A new stage for each case keeps recogniser state and the clock from carrying over.
        GestureStage stage;
        stage.addAll();
        stage.touch(testCase.steps, testCase.hold);
        EXPECT_EQ(stage.recognised, testCase.expected) << testCase.what;
    }
}

TEST(GestureRecognizerTests, APanWaitsOnlyForSwipesThatCanStillRecognise)
{
    // An upward-only swipe (a card's) under a pan (the stack's): sideways the swipe fails
    // after 10 points and the pan takes over; upwards the swipe wins.
    for (const auto& [dx, dy, expected] : std::vector<std::tuple<double, double, std::vector<std::string>>>{
             {-30, 0, {"pan", "pan ended"}}, {0, -30, {"swipe up"}}}) {
        GestureStage stage;
        stage.swipe->setAllowedDirections(SwipeDirection::Up);
        auto card = std::make_shared<View>();
        // The card fills the target, so the touch lands on the card and the pan sees it only as an
        // ancestor's recogniser.
        card->setFrame({0, 0, 300, 300});
        stage.target->addSubview(card);
        card->addGestureRecognizer(stage.swipe);
        stage.target->addGestureRecognizer(stage.pan);
        stage.touch(repeated(10, dx, dy, 15));
        EXPECT_EQ(stage.recognised, expected) << dx << "," << dy;
    }
}

TEST(GestureRecognizerTests, TheViewGetsTouchesUntilARecogniserCancelsThem)
{
    GestureStage plain;
    plain.touch(repeated(3, 20, 0, 15));
    // With no recogniser attached the view gets the complete touch.
    EXPECT_EQ(plain.target->log, (std::vector<std::string>{"began", "moved", "ended"}));

    GestureStage swiped;
    swiped.target->addGestureRecognizer(swiped.swipe);
    swiped.touch(repeated(10, 30, 0, 15));
    // Once the swipe is recognised the view is told "cancelled" in place of "ended" and hears
    // nothing more of this touch.
    EXPECT_EQ(swiped.target->log, (std::vector<std::string>{"began", "moved", "cancelled"}));

    GestureStage keeps;
    // The tap is still recognised, but the view keeps its touch to the end.
    keeps.tap->setCancelsTouchesInView(false);
    keeps.target->addGestureRecognizer(keeps.tap);
    keeps.touch({});
    EXPECT_EQ(keeps.recognised, (std::vector<std::string>{"tap"}));
    EXPECT_EQ(keeps.target->log, (std::vector<std::string>{"began", "ended"}));
}

TEST(GestureRecognizerTests, TheInnermostOfTwoTapsWinsAndAnAncestorsRecogniserSeesSubviewTouches)
{
    GestureStage stage;
    auto child = std::make_shared<View>();
    child->setFrame({100, 100, 100, 100});
    stage.target->addSubview(child);
    auto childTap = std::make_shared<TapGestureRecognizer>();
    childTap->onAction = [&](GestureRecognizer&) { stage.recognised.push_back("child tap"); };
    // The outer tap is attached first, so the child's tap wins by its depth and not by the order
    // of adding.
    stage.target->addGestureRecognizer(stage.tap);
    child->addGestureRecognizer(childTap);

    stage.touch({});  // (190, 250) is inside the child
    EXPECT_EQ(stage.recognised, (std::vector<std::string>{"child tap"}));
    // The losing tap ends as failed and does not merely stay silent. The second touch then shows
    // that it recovers and can recognise again.
    EXPECT_EQ(stage.tap->state(), GestureState::Failed);

    stage.recognised.clear();
    child->removeGestureRecognizer(*childTap);
    stage.touch({});
    EXPECT_EQ(stage.recognised, (std::vector<std::string>{"tap"}));
}

TEST(GestureRecognizerTests, PanReportsTranslationAndVelocityInTheViewsCoordinates)
{
    GestureStage stage;
    stage.target->addGestureRecognizer(stage.pan);
    // Scaling works about the centre, where the touch starts, so the touch still hits the view.
    stage.target->setTransform(AffineTransform::scale(2, 2));
    std::vector<Point> translations;
    Point velocity;
    stage.pan->onAction = [&](GestureRecognizer&) {
        // A null view asks for window coordinates.
        translations.push_back(stage.pan->translationInView(nullptr));
        velocity = stage.pan->velocityInView(nullptr);
    };
    stage.touch(repeated(10, 20, -10, 10));

    ASSERT_FALSE(translations.empty());
    // Ten steps of (20, -10) add up to (200, -100). At 10 ms a step, 20 points make 2000 points a
    // second across and 10 make 1000 upwards.
    EXPECT_EQ(translations.back(), (Point{200, -100}));
    EXPECT_NEAR(velocity.x, 2000, 1);
    EXPECT_NEAR(velocity.y, -1000, 1);
    // In the scaled view's own coordinates the same movement is half as long.
    EXPECT_EQ(stage.pan->translationInView(stage.target.get()), (Point{100, -50}));
    // The view is drawn at twice its size, so 2000 points a second in the window are 1000 in its
    // own coordinates.
    EXPECT_NEAR(stage.pan->velocityInView(stage.target.get()).x, 1000, 1);
}

TEST(GestureRecognizerTests, SetTranslationRebasesThePan)
{
    GestureStage stage;
    stage.target->addGestureRecognizer(stage.pan);
    std::vector<Point> translations;
    stage.pan->onAction = [&](GestureRecognizer&) {
        translations.push_back(stage.pan->translationInView(nullptr));
        // Setting zero after each reading makes the next one report only the movement since then.
        stage.pan->setTranslation({0, 0}, nullptr);
    };
    stage.touch(repeated(3, 15, 0, 20));
    // Three moves give 15 each, with nothing held back from the first one as a threshold. The last
    // entry is the action at the lift, when the finger has not moved since the previous reading.
    EXPECT_EQ(translations, (std::vector<Point>{{15, 0}, {15, 0}, {15, 0}, {0, 0}}));
}

TEST(GestureRecognizerTests, AnActionMayRemoveTheViewItWatches)
{
    GestureStage stage;
    stage.target->addGestureRecognizer(stage.swipe);
    // Removing the view from inside its own recogniser's action drops the superview's reference to
    // it while the touch is still being handled.
    stage.swipe->onAction = [](GestureRecognizer& recognizer) { recognizer.view()->removeFromSuperview(); };
    std::weak_ptr<View> watched = stage.target;
    // The test gives up its own reference, so the window's tree is what keeps the view alive.
    // `touch` works without the target because it sends to the window by position.
    stage.target.reset();
    stage.touch(repeated(10, 30, 0, 15));
    // The moves left after the swipe and the lift must get by without the view, and nothing may
    // still own it afterwards.
    EXPECT_TRUE(watched.expired());
}
