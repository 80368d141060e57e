/*
 * Checks a navigation stack by the order of lifecycle calls that its screens write to one shared
 * log, together with which views are in the window and when popped screens are freed. The stage
 * starts with screen A as root, the bar hidden and the log emptied, so each test sees just the
 * effects of its own changes. Animated changes log their "will" calls at once and their "did"
 * calls when virtual time reaches the transition's end; unanimated ones log both inside the call.
 * Screens that leave are released later, from the queue, so tests must run due tasks or advance
 * time before they expect a "released" entry.
 */
#include <gtest/gtest.h>

#include "Platform/UI/Animation/ViewTransition.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Support/RecordingViewController.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::RecordingViewController;
using testing_support::ScreenFixture;
using testing_support::take;
using Strings = std::vector<std::string>;

namespace {

struct NavigationStage {
    ScreenFixture screen;
    RecordingViewController::Log log = std::make_shared<Strings>();
    std::shared_ptr<NavigationController> navigation;

    NavigationStage()
    {
        navigation = std::make_shared<NavigationController>(make("A"));
        // With the bar hidden the top screen fills the whole display, which the full-bounds frame
        // checks rely on.
        navigation->setNavigationBarHidden(true, Animated::No);
        screen.setRoot(navigation);
        // Throws away A's own load and appearance entries from the setup.
        take(log);
    }
    std::shared_ptr<RecordingViewController> make(const std::string& name)
    {
        return std::make_shared<RecordingViewController>(name, log);
    }
    // Asks `isViewLoaded` first and then uses `viewIfLoaded`, so the query neither loads a view,
    // which would add a "load" entry to the log, nor dereferences a missing one.
    bool onScreen(ViewController& controller)
    {
        return controller.isViewLoaded() && controller.viewIfLoaded()->window() == &screen.window();
    }
};

}  // namespace

TEST(NavigationControllerTests, PushAndPopCallTheAppearanceHooksAroundTheTransition)
{
    NavigationStage stage;
    auto a = stage.navigation->topViewController();
    auto b = stage.make("B");
    std::weak_ptr<ViewController> weakB = b;

    stage.navigation->push(b, Animated::Yes);
    // B is loaded by the push itself, and the arriving screen hears its call before the leaving
    // one. The "did" calls come in the opposite order, with the leaving screen first.
    EXPECT_EQ(take(stage.log), (Strings{"B load", "B willAppear", "A willDisappear"}));
    // The arriving screen takes no touches until it is in place; the window stays live.
    EXPECT_TRUE(ViewTransition::isHoldingTouches(*b->view()));
    EXPECT_FALSE(stage.screen.window().isIgnoringInteraction());
    stage.screen.advance(100);
    // Mid-way the new screen is sliding in from the right.
    const double slide = b->view()->presentedTransform().tx;
    EXPECT_GT(slide, 0);
    EXPECT_LT(slide, Screen::main().bounds().width());
    // 100 ms have passed, so this stops at duration - 1, one millisecond before the end; the log
    // must still be empty there, and the next single millisecond completes the push.
    stage.screen.advance(NavigationController::kTransitionDuration - 101);
    EXPECT_TRUE(take(stage.log).empty());
    stage.screen.advance(1);
    EXPECT_EQ(take(stage.log), (Strings{"A didDisappear", "B didAppear"}));
    EXPECT_FALSE(ViewTransition::isHoldingTouches(*b->view()));
    EXPECT_FALSE(stage.onScreen(*a));
    EXPECT_TRUE(stage.onScreen(*b));
    EXPECT_EQ(b->navigationController(), stage.navigation.get());
    EXPECT_EQ(b->view()->frame(), Screen::main().bounds());

    // Drops the test's own reference, leaving the stack as the owner, so the pop can free B.
    b.reset();
    stage.navigation->pop(Animated::Yes);
    EXPECT_EQ(take(stage.log), (Strings{"A willAppear", "B willDisappear"}));
    stage.screen.advance(NavigationController::kTransitionDuration);
    // The release comes after both "did" calls: the controller holds the popped screen until its
    // transition has been reported.
    EXPECT_EQ(take(stage.log), (Strings{"B didDisappear", "A didAppear", "B released"}));
    EXPECT_TRUE(weakB.expired());
    EXPECT_TRUE(stage.onScreen(*a));
}

TEST(NavigationControllerTests, WithoutAnimationEverythingHappensInTheCall)
{
    NavigationStage stage;
    // The screen is passed as a temporary, so the navigation stack is its owner and its release
    // can show up in the log.
    stage.navigation->push(stage.make("B"), Animated::No);
    EXPECT_EQ(take(stage.log), (Strings{"B load", "B willAppear", "A willDisappear", "A didDisappear", "B didAppear"}));
    stage.navigation->push(stage.make("C"), Animated::No);
    take(stage.log);
    stage.navigation->popToRoot(Animated::No);
    // B never came back on screen; both leave, and go once the queue runs.
    EXPECT_EQ(take(stage.log), (Strings{"A willAppear", "C willDisappear", "C didDisappear", "A didAppear"}));
    // Nothing was released inside `popToRoot`; the screens go when the queue runs, in stack order
    // from the bottom up.
    stage.screen.runDueTasks();
    EXPECT_EQ(take(stage.log), (Strings{"B released", "C released"}));
    EXPECT_EQ(stage.navigation->viewControllers().size(), 1U);
}

TEST(NavigationControllerTests, SettingTheStackReleasesWhatLeaves)
{
    NavigationStage stage;
    // Weak, like `weakB` below, so the test can observe the release without delaying it.
    std::weak_ptr<ViewController> a = stage.navigation->viewControllers().front();
    auto b = stage.make("B");
    std::weak_ptr<ViewController> weakB = b;
    stage.navigation->push(std::move(b), Animated::No);
    auto home = stage.make("Home");
    take(stage.log);

    // The new top is not in the old stack, so this runs as a transition from B to Home. A lies
    // beneath B and is dropped without any appearance calls.
    stage.navigation->setViewControllers({home}, Animated::Yes);
    EXPECT_EQ(stage.navigation->viewControllers().size(), 1U);
    EXPECT_EQ(stage.navigation->topViewController(), home.get());
    stage.screen.advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(take(stage.log), (Strings{"Home load", "Home willAppear", "B willDisappear", "B didDisappear",
                                        "Home didAppear", "A released", "B released"}));
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(weakB.expired());
}

TEST(NavigationControllerTests, ReducingTheStackDuringAPushLetsThePushFinish)
{
    // The end of a first-run flow: push the home, then make it the only screen.
    NavigationStage stage;
    auto home = stage.make("Home");
    stage.navigation->push(home, Animated::Yes);
    // Home is already the top screen, so just the stack beneath it changes. Although this call
    // asks for no animation, the running push is not cut short: the log has no "did" calls yet and
    // touches are still held.
    stage.navigation->setViewControllers({home}, Animated::No);
    EXPECT_EQ(take(stage.log), (Strings{"Home load", "Home willAppear", "A willDisappear"}));
    EXPECT_TRUE(ViewTransition::isHoldingTouches(*home->view()));

    stage.screen.advance(NavigationController::kTransitionDuration);
    // A is on screen until the push ends, so its release has to wait for that, although it left
    // the stack earlier.
    EXPECT_EQ(take(stage.log), (Strings{"A didDisappear", "Home didAppear", "A released"}));
    EXPECT_TRUE(stage.onScreen(*home));
}

TEST(NavigationControllerTests, ANewChangeDuringATransitionCompletesTheRunningOneFirst)
{
    NavigationStage stage;
    stage.navigation->push(stage.make("B"), Animated::Yes);
    // The second push finds the first one still running and finishes it within this call: A's and
    // B's "did" calls are logged before C is even loaded. No virtual time passes between the two
    // pushes.
    stage.navigation->push(stage.make("C"), Animated::Yes);
    EXPECT_EQ(take(stage.log), (Strings{"B load", "B willAppear", "A willDisappear", "A didDisappear", "B didAppear",
                                        "C load", "C willAppear", "B willDisappear"}));
    stage.screen.advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(take(stage.log), (Strings{"B didDisappear", "C didAppear"}));
}

TEST(NavigationControllerTests, AScreenMayPopItselfFromItsOwnCode)
{
    NavigationStage stage;
    auto b = stage.make("B");
    // The strong reference moves into the stack below, so the test acts through this raw pointer,
    // as a screen's own code would act through `this`.
    auto* raw = b.get();
    stage.navigation->push(std::move(b), Animated::No);
    take(stage.log);

    raw->navigationController()->pop(Animated::No);
    // Valid because the popped screen is released by a queued task, not inside `pop`. Releasing it
    // at once would leave this call on a destroyed object.
    raw->record("still here");  // the screen outlives the call that removed it
    stage.screen.runDueTasks();
    EXPECT_EQ(take(stage.log), (Strings{"A willAppear", "B willDisappear", "B didDisappear", "A didAppear",
                                        "B still here", "B released"}));
}

TEST(NavigationControllerTests, TouchesAreIgnoredDuringAnAnimatedPush)
{
    NavigationStage stage;
    auto b = stage.make("B");
    int taps = 0;
    // Counts finished touches; it covers the whole screen, so a tap at any point inside B would
    // reach it.
    struct Counter : View {
        int* taps;
        void touchesEnded(const Touch&) override { ++*taps; }
    };
    auto counter = std::make_shared<Counter>();
    counter->taps = &taps;
    counter->setFrame(Screen::main().bounds());
    // Asking for the view loads it, so here B is loaded before the push and not by it.
    b->view()->addSubview(counter);
    stage.navigation->push(b, Animated::Yes);
    stage.screen.tap(Point{100, 100});
    // The tap is dropped, not kept for later: after the transition a second tap brings the count
    // to 1, not 2.
    EXPECT_EQ(taps, 0);
    stage.screen.advance(NavigationController::kTransitionDuration);
    stage.screen.tap(Point{100, 100});
    EXPECT_EQ(taps, 1);
}

TEST(NavigationControllerTests, AShownBarTakesTheTopOfTheScreen)
{
    NavigationStage stage;
    stage.navigation->setNavigationBarHidden(false, Animated::No);
    stage.screen.layout();
    // The bar sits below the top margin, so content starts at that margin plus the bar's height.
    const double barBottom = Screen::main().layoutMargins().top + NavigationController::kBarHeight;
    EXPECT_FALSE(stage.navigation->navigationBar().isHidden());
    EXPECT_EQ(stage.navigation->topViewController()->view()->frame().y(), barBottom);
    stage.navigation->setNavigationBarHidden(true, Animated::No);
    stage.screen.layout();
    EXPECT_TRUE(stage.navigation->navigationBar().isHidden());
    // Hiding the bar gives the space back, the top margin included: the frame is the full screen,
    // not the screen less its margin.
    EXPECT_EQ(stage.navigation->topViewController()->view()->frame(), Screen::main().bounds());
}
