#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "Platform/Desktop/ShareSheet.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Support/RecordingViewController.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::RecordingViewController;
using testing_support::ScreenFixture;

namespace {
struct ShareStage {
    ScreenFixture screen;
    std::shared_ptr<RecordingViewController> root =
        std::make_shared<RecordingViewController>("Game", std::make_shared<std::vector<std::string>>());
    ShareStage() { screen.setRoot(root); }
    ~ShareStage() { SharedInstances::resetForTesting(); }
};
}  // namespace

TEST(ShareSheetTests, OnTheDesktopASheetShowsTheTextAndCopyPutsItOnTheClipboard)
{
    ShareStage stage;
    QGuiApplication::clipboard()->setText("before");

    ShareSheet::shared().present({"Zarvish never says no"}, stage.root->view().get());
    stage.screen.advance(500);
    ASSERT_NE(stage.screen.findByText("Zarvish never says no"), nullptr);
    stage.screen.tap(*stage.screen.findByText("Cancel"));
    stage.screen.advance(500);
    EXPECT_EQ(stage.root->presentedViewController(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    ShareSheet::shared().present({"Zarvish never says no"}, stage.root->view().get());
    stage.screen.advance(500);
    stage.screen.tap(*stage.screen.findByText("Copy"));
    stage.screen.advance(500);
    EXPECT_EQ(stage.root->presentedViewController(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Zarvish never says no");
    EXPECT_TRUE(RecordingServices::shared().sharedTexts.empty());
}

TEST(ShareSheetTests, WhileRecordingItOnlyRecordsTheTexts)
{
    ShareStage stage;
    RecordingServices::shared().setRecording(true);
    ShareSheet::shared().present({"one", "two"}, stage.root->view().get());
    ShareSheet::shared().present({"three"}, nullptr);
    stage.screen.advance(500);
    EXPECT_EQ(RecordingServices::shared().sharedTexts, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(stage.root->presentedViewController(), nullptr);
}

TEST(ShareSheetTests, NothingToShareOrNoWindowPrintsALineAndSharesNothing)
{
    ConsoleCapture console;
    ShareSheet::shared().present({}, nullptr);
    View detached;
    ShareSheet::shared().present({"text"}, &detached);
    EXPECT_EQ(console.count("ShareSheet: nothing to share"), 1u);
    EXPECT_EQ(console.count("ShareSheet: no window to present the share sheet in"), 1u);
}
