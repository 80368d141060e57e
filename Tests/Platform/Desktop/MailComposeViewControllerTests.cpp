#include <gtest/gtest.h>

#include "Platform/Desktop/MailComposeViewController.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Support/RecordingViewController.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::RecordingViewController;
using testing_support::ScreenFixture;

namespace {

struct Finish : MailComposeViewControllerDelegate {
    void mailComposeController(MailComposeViewController& controller, MailComposeResult result,
                               const std::optional<std::string>& why) override
    {
        results.push_back(result);
        error = why;
        controller.dismiss(Animated::Yes);
    }
    std::vector<MailComposeResult> results;
    std::optional<std::string> error;
};

struct ComposerStage {
    ComposerStage()
    {
        screen.setRoot(root);
        UrlOpener::shared().setHandler([this](const std::string& url) {
            handed.push_back(url);
            return opens;
        });
    }
    ~ComposerStage() { SharedInstances::resetForTesting(); }

    std::shared_ptr<MailComposeViewController> present()
    {
        auto composer = std::make_shared<MailComposeViewController>();
        composer->mailComposeDelegate = finish;
        composer->setToRecipients({"help@zarvish.test"});
        composer->setSubject("Request support on Zarvish");
        composer->setMessageBody("\n---\nApp Name: Zarvish\nVersion: 1.0.0", false);
        root->present(composer, Animated::Yes);
        screen.advance(500);
        return composer;
    }

    ScreenFixture screen;
    std::shared_ptr<RecordingViewController> root =
        std::make_shared<RecordingViewController>("Settings", std::make_shared<std::vector<std::string>>());
    std::shared_ptr<Finish> finish = std::make_shared<Finish>();
    std::vector<std::string> handed;
    bool opens = true;
};

TEST(MailComposeViewControllerTests, TheSheetShowsTheMessageAndOpenInMailHandsItToTheMailProgram)
{
    ComposerStage stage;
    const auto composer = stage.present();
    EXPECT_NE(stage.screen.findByText("To: help@zarvish.test"), nullptr);
    EXPECT_NE(stage.screen.findByText("Subject: Request support on Zarvish"), nullptr);
    EXPECT_NE(stage.screen.findByText("\n---\nApp Name: Zarvish\nVersion: 1.0.0"), nullptr);

    stage.screen.tap(*stage.screen.findByText("Open in Mail"));
    stage.screen.tap(*stage.screen.findByText("Open in Mail"));  // a second tap hands nothing more
    stage.screen.advance(500);
    EXPECT_EQ(stage.handed, std::vector<std::string>{composer->mailtoAddress()});
    EXPECT_EQ(stage.finish->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_EQ(stage.root->presentedViewController(), nullptr);
}

TEST(MailComposeViewControllerTests, AHandOffNoProgramTookFailsAndCancelCancels)
{
    ComposerStage stage;
    stage.opens = false;
    stage.present();
    stage.screen.tap(*stage.screen.findByText("Open in Mail"));
    stage.screen.advance(500);
    EXPECT_EQ(stage.finish->results, std::vector<MailComposeResult>{MailComposeResult::Failed});
    EXPECT_TRUE(stage.finish->error);

    stage.present();
    stage.screen.tap(*stage.screen.findByText("Cancel"));
    stage.screen.advance(500);
    EXPECT_EQ(stage.finish->results,
              (std::vector<MailComposeResult>{MailComposeResult::Failed, MailComposeResult::Cancelled}));
    EXPECT_EQ(stage.handed.size(), 1u);
}

}  // namespace
