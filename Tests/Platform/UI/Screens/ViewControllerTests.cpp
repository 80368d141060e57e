/*
 * Covers a screen's life outside any one container: lazy loading of its view, modal presentation
 * and dismissal, refused presentations, and release when the window's root is replaced. Recording
 * screens write their lifecycle calls to a log, completions in some tests write there too, and the
 * exact order is compared. Animated presentations need the fixture's virtual time to reach their
 * end, while unanimated ones finish inside the call. Weak pointers check that no owner is left
 * behind.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Support/RecordingViewController.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::RecordingViewController;
using testing_support::ScreenFixture;
using testing_support::take;
using Strings = std::vector<std::string>;

TEST(ViewControllerTests, LoadsItsViewOnFirstAccessOnly)
{
    auto log = std::make_shared<Strings>();
    auto screen = std::make_shared<RecordingViewController>("A", log);
    // Asking whether the view is loaded must not load it; the empty log confirms that.
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_TRUE(log->empty());
    View* first = screen->view().get();
    EXPECT_EQ(screen->view().get(), first);
    // One entry after two accesses: the second returned the stored view.
    EXPECT_EQ(*log, (Strings{"A load"}));
    EXPECT_EQ(first->frame(), Screen::main().bounds());
    // `rfind` with start position 0 matches at the very beginning or not at all, so this is a
    // prefix test. The address after "0x" differs from run to run.
    EXPECT_EQ(screen->description().rfind("<RecordingViewController: 0x", 0), 0U);
}

TEST(ViewControllerTests, PresentAndDismissRunTheirCompletionsAfterTheTransition)
{
    ScreenFixture fixture;
    auto log = std::make_shared<Strings>();
    auto navigation = std::make_shared<NavigationController>(std::make_shared<RecordingViewController>("A", log));
    fixture.setRoot(navigation);
    auto* a = navigation->topViewController();
    take(log);

    auto modal = std::make_shared<RecordingViewController>("M", log);
    std::weak_ptr<ViewController> weakModal = modal;
    a->present(modal, Animated::Yes, [&] { log->push_back("presented"); });
    // A child presents through its container; both see the presented screen.
    EXPECT_EQ(navigation->presentedViewController(), modal.get());
    EXPECT_EQ(a->presentedViewController(), modal.get());
    // A asked for the presentation, but its container is recorded as the presenter, since the
    // modal covers the container as a whole.
    EXPECT_EQ(modal->presentingViewController(), navigation.get());
    EXPECT_EQ(take(log), (Strings{"M load", "M willAppear", "A willDisappear"}));
    fixture.advance(350);
    // The completion runs last, after both screens have had their "did" calls.
    EXPECT_EQ(take(log), (Strings{"A didDisappear", "M didAppear", "presented"}));
    // A full-screen presentation takes the covered view out of the window, so A gets disappear and
    // appear calls around it.
    EXPECT_EQ(a->view()->window(), nullptr);

    modal.reset();
    // The test's reference is gone and `lock` makes one just for this call, so during the
    // transition the presentation alone keeps the modal alive.
    weakModal.lock()->dismiss(Animated::Yes, [&] { log->push_back("dismissed"); });
    // On dismissal the leaving screen is told first, the reverse of the order when presenting.
    EXPECT_EQ(take(log), (Strings{"M willDisappear", "A willAppear"}));
    EXPECT_NE(navigation->presentedViewController(), nullptr);  // until the transition ends
    fixture.advance(350);
    // The modal is still alive while the completion runs and is released after it.
    EXPECT_EQ(take(log), (Strings{"M didDisappear", "A didAppear", "dismissed", "M released"}));
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_TRUE(weakModal.expired());
    EXPECT_EQ(a->view()->window(), &fixture.window());
}

TEST(ViewControllerTests, APresentationChainDismissesFromAnyLevel)
{
    ScreenFixture fixture;
    auto log = std::make_shared<Strings>();
    auto root = std::make_shared<RecordingViewController>("R", log);
    fixture.setRoot(root);
    auto first = std::make_shared<RecordingViewController>("P1", log);
    auto second = std::make_shared<RecordingViewController>("P2", log);
    root->present(first, Animated::No);
    // The second screen is presented from the first, not from the root, which gives the chain R,
    // P1, P2.
    first->present(second, Animated::No);
    EXPECT_EQ(root->presentedViewController(), first.get());
    EXPECT_EQ(first->presentedViewController(), second.get());
    EXPECT_EQ(second->presentingViewController(), first.get());
    take(log);

    bool done = false;
    // Dismissing from the bottom unwinds the chain from the top: P2 leaves and P1 appears again,
    // then P1 leaves and R appears. The completion runs once the whole chain is gone, and without
    // animation that is before this call returns.
    root->dismiss(Animated::No, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), &fixture.window());
    EXPECT_EQ(second->viewIfLoaded()->window(), nullptr);
    EXPECT_EQ(take(log), (Strings{"P2 willDisappear", "P1 willAppear", "P2 didDisappear", "P1 didAppear",
                                  "P1 willDisappear", "R willAppear", "P1 didDisappear", "R didAppear"}));
}

TEST(ViewControllerTests, ASecondPresentationIsRefusedWithAConsoleLine)
{
    ScreenFixture fixture;
    ConsoleCapture console;
    auto log = std::make_shared<Strings>();
    auto root = std::make_shared<RecordingViewController>("R", log);
    fixture.setRoot(root);
    // The first presentation stays up, so the root is busy when the next one arrives.
    root->present(std::make_shared<RecordingViewController>("P1", log), Animated::No);
    bool ran = false;
    root->present(std::make_shared<RecordingViewController>("P2", log), Animated::No, [&] { ran = true; });
    // A refused presentation does not run its completion, so a caller can't count on it as a
    // signal that the call was handled.
    EXPECT_FALSE(ran);
    ASSERT_EQ(console.lines().size(), 1U);
    EXPECT_NE(console.lines()[0].find("which is already presenting"), std::string::npos);

    // This screen was not made a root, pushed or presented, so its view is in no window. That is a
    // second reason for refusal, with its own console message.
    auto offscreen = std::make_shared<RecordingViewController>("O", log);
    offscreen->present(std::make_shared<RecordingViewController>("P3", log), Animated::No, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_NE(console.lines().back().find("not in the window hierarchy"), std::string::npos);
}

TEST(ViewControllerTests, ReplacingTheWindowsRootReleasesTheOldOne)
{
    ScreenFixture fixture;
    auto log = std::make_shared<Strings>();
    auto first = std::make_shared<RecordingViewController>("A", log);
    std::weak_ptr<ViewController> weakFirst = first;
    // Moved, so the window's root is the owner and replacing it can free A.
    fixture.setRoot(std::move(first));
    fixture.setRoot(std::make_shared<RecordingViewController>("B", log));
    fixture.runDueTasks();
    // A has fully disappeared before B is even loaded. Its release comes last, from the queue, so
    // A outlives the call that replaces it.
    EXPECT_EQ(take(log), (Strings{"A load", "A willAppear", "A didAppear", "A willDisappear", "A didDisappear",
                                  "B load", "B willAppear", "B didAppear", "A released"}));
    EXPECT_TRUE(weakFirst.expired());
}
