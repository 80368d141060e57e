#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Desktop/StoreReview.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/ScreenFixture.h"

using namespace platform;

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60 * 1000;

// The desktop prompt over a plain screen, with "Rate" recorded instead of opened.
struct ReviewStage {
    ReviewStage()
    {
        DeploymentSettings::load(Bundle::main(), {{"StoreWriteReviewURL", "https://store.test/write-review"}});
        UrlOpener::shared().setHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        screen.setRoot(root);
    }
    ~ReviewStage()
    {
        SharedInstances::resetForTesting();
        DeploymentSettings::load(Bundle::main());
    }

    void request() { StoreReview::shared().requestReview(*Application::shared().connectedScenes().front()); }
    [[nodiscard]] AlertController* prompt() const
    {
        return dynamic_cast<AlertController*>(root->presentedViewController());
    }
    // Requests a review and answers the prompt with `action`; answers whether one showed.
    bool requestAndAnswer(const std::string& action)
    {
        request();
        screen.advance(300);
        auto* alert = prompt();
        if (!alert) return false;
        for (Button* button : alert->actionButtons()) {
            if (button->currentTitle() == action) screen.tap(*button);
        }
        screen.advance(300);
        return true;
    }

    IsolatedDataFolder data;
    ConsoleCapture console;
    testing_support::ScreenFixture screen;
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::vector<std::string> opened;
};

}  // namespace

TEST(StoreReviewTests, RateOpensTheWriteReviewAddressAndNotNowOnlyCloses)
{
    ReviewStage stage;
    ASSERT_TRUE(stage.requestAndAnswer("Not Now"));
    EXPECT_EQ(stage.prompt(), nullptr);
    EXPECT_TRUE(stage.opened.empty());

    ASSERT_TRUE(stage.requestAndAnswer("Rate"));
    EXPECT_EQ(stage.prompt(), nullptr);
    EXPECT_EQ(stage.opened, std::vector<std::string>{"https://store.test/write-review"});
}

TEST(StoreReviewTests, ShowsAtMostThreePromptsInAYearAndRemembersThemOnDisk)
{
    ReviewStage stage;
    const auto start = Clock::current().wallSeconds();
    for (int prompt = 0; prompt < 3; ++prompt) {
        EXPECT_TRUE(stage.requestAndAnswer("Not Now")) << prompt;
        stage.screen.advance(kDay);
    }
    EXPECT_FALSE(stage.requestAndAnswer("Not Now")) << "a fourth within the year";
    ASSERT_EQ(StoreReview::shared().promptDates().size(), 3u);
    EXPECT_EQ(StoreReview::shared().promptDates().front(), start);

    // A year after the first prompt, one place is free again.
    stage.screen.advance(365 * kDay - 3 * kDay);
    EXPECT_TRUE(stage.requestAndAnswer("Not Now"));
    EXPECT_FALSE(stage.requestAndAnswer("Not Now"));
    EXPECT_EQ(StoreReview::shared().promptDates().size(), 3u);
}

TEST(StoreReviewTests, AnUnreadableRecordIsReportedAndCountsNothing)
{
    ReviewStage stage;
    std::filesystem::create_directories(stage.data.path());
    for (const char* contents : {"[1, 2", "{\"dates\": []}", "[\"x\"]"}) {
        SCOPED_TRACE(contents);
        {
            std::ofstream file(stage.data.path() / "store_review.json");
            file << contents;
        }
        EXPECT_TRUE(stage.requestAndAnswer("Not Now"));
        const auto lines = stage.console.take();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("StoreReview: ignoring the unreadable prompt record ", 0) == 0;
        }));
        EXPECT_EQ(StoreReview::shared().promptDates().size(), 1u) << "the record is replaced";
    }
}

TEST(StoreReviewTests, WhileRecordingARequestIsOnlyRecorded)
{
    ReviewStage stage;
    auto& recorded = RecordingServices::shared();
    recorded.setRecording(true);
    for (int request = 0; request < 5; ++request) stage.request();
    stage.screen.advance(300);
    EXPECT_EQ(recorded.reviewRequests, 5);
    EXPECT_EQ(stage.prompt(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(stage.data.path() / "store_review.json"));
}
