/*
 * Drives alerts through a fixture screen with touches and virtual time, and judges them by a
 * shared log of lifecycle calls and handler runs, by the view tree and by button frames. The stage
 * installs a root controller and builds a two-action alert whose handlers write to the same log.
 * Each test presents an alert, lets the fixture advance or lay out, and then compares the log or
 * the geometry. Reading the log through `take` empties it, so an expectation covers just what
 * happened since the previous read.
 */
#include <gtest/gtest.h>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Support/RecordingViewController.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::RecordingViewController;
using testing_support::ScreenFixture;
using testing_support::take;
using Strings = std::vector<std::string>;

namespace {

struct AlertStage {
    ScreenFixture screen;
    // Declared before `root`, whose initializer passes this log on; members are initialized in
    // declaration order, so swapping the two would hand over an empty pointer.
    RecordingViewController::Log log = std::make_shared<Strings>();
    std::shared_ptr<RecordingViewController> root = std::make_shared<RecordingViewController>("R", log);

    AlertStage() { screen.setRoot(root); }

    // The handlers capture the stage by `this`, so the stage has to outlive the alert it returns.
    std::shared_ptr<AlertController> quitAlert()
    {
        auto alert = std::make_shared<AlertController>("Quit Game", "Do you want to quit the game?");
        alert->addAction({"Sure", AlertActionStyle::Default, [this] {
                              // The alert is gone by the time the handler runs.
                              log->push_back(std::string("Sure, presented: ") +
                                             (root->presentedViewController() ? "yes" : "no"));
                          }});
        alert->addAction({"No", AlertActionStyle::Cancel, [this] { log->push_back("No"); }});
        return alert;
    }
};

}  // namespace

TEST(AlertControllerTests, AnActionDismissesTheAlertAndThenRunsItsHandler)
{
    AlertStage stage;
    auto alert = stage.quitAlert();
    std::weak_ptr<ViewController> weakAlert = alert;
    // Moved in, so the presentation holds the strong reference and `weakAlert` can expire once the
    // alert is dismissed.
    stage.root->present(std::move(alert), Animated::Yes);
    stage.screen.advance(500);
    take(stage.log);
    ASSERT_NE(stage.screen.findByText("Do you want to quit the game?"), nullptr);

    stage.screen.tap(*stage.screen.findByText("Sure"));
    stage.screen.tap(*stage.screen.findByText("No"));  // ignored: an action was chosen
    // Choosing an action logs nothing yet: the handler waits for the dismissal, which needs the
    // virtual time advanced next.
    EXPECT_TRUE(take(stage.log).empty());
    stage.screen.advance(500);
    EXPECT_EQ(take(stage.log), (Strings{"Sure, presented: no"}));
    EXPECT_TRUE(weakAlert.expired());
    EXPECT_EQ(stage.screen.findByText("Sure"), nullptr);
}

TEST(AlertControllerTests, TheScreenBelowStaysOnScreenWithoutAppearanceCallbacks)
{
    AlertStage stage;
    take(stage.log);
    stage.root->present(stage.quitAlert(), Animated::No);
    EXPECT_EQ(stage.root->view()->window(), &stage.screen.window());
    stage.screen.tap(*stage.screen.findByText("No"));
    stage.screen.advance(500);
    // The handler's entry stands alone. With a full-screen presentation the log would also hold
    // R's disappear and appear calls.
    EXPECT_EQ(take(stage.log), (Strings{"No"}));
}

TEST(AlertControllerTests, TwoActionsSitSideBySideCancelFirstMoreAreStackedCancelLast)
{
    for (const std::size_t count : {1U, 2U, 3U}) {
        AlertStage stage;
        auto alert = std::make_shared<AlertController>("Title", "Message");
        alert->addAction({"Cancel", AlertActionStyle::Cancel, {}});
        // Starts at 1 because Cancel already counts as one action: a count of 3 gives Cancel,
        // Action 1, Action 2, and a count of 1 skips the loop.
        for (std::size_t index = 1; index < count; ++index)
            alert->addAction({"Action " + std::to_string(index), AlertActionStyle::Default, {}});
        // Taken before the move; the presentation keeps the alert alive, so the pointer stays
        // usable.
        auto* raw = alert.get();
        stage.root->present(std::move(alert), Animated::No);
        stage.screen.layout();
        const auto buttons = raw->actionButtons();
        ASSERT_EQ(buttons.size(), count);
        const Rect card = stage.screen.findById("alertView")->frame();
        EXPECT_NEAR(card.midX(), Screen::main().bounds().midX(), 0.5);
        EXPECT_NEAR(card.midY(), Screen::main().bounds().midY(), 0.5);
        // Cancel is added first for every count, so with 3 actions its place at the end shows that
        // the controller reorders the buttons, while with 2 it stays in front.
        if (count == 2) {
            EXPECT_EQ(buttons[0]->currentTitle(), "Cancel");
            EXPECT_EQ(buttons[0]->frame().y(), buttons[1]->frame().y());
            EXPECT_LT(buttons[0]->frame().x(), buttons[1]->frame().x());
        } else {
            EXPECT_EQ(buttons.back()->currentTitle(), "Cancel");
            for (std::size_t index = 1; index < count; ++index) {
                EXPECT_EQ(buttons[index]->frame().y(), buttons[index - 1]->frame().maxY());
            }
        }
        // Button frames are relative to the card, so the last button ends at the card's height,
        // not at its `maxY`.
        EXPECT_NEAR(buttons.back()->frame().maxY(), card.height(), 0.01);
    }
}
