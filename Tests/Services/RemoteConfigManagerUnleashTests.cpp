#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Services/RemoteConfigManager.h"
#include "Services/UserDefaultService.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/PostgresCluster.h"
#include "Support/UnleashServer.h"

// The game's remote values from a real feature-flag server: PostgreSQL and unleash-server
// as processes of the test's own, the toggles made and changed through the server's admin
// API, the game's manager reading them through the frontend API as a deployment would.
namespace {
using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kPollSeconds = 5;

json jsonPayload(const json& document)
{
    return {{"type", "json"}, {"value", document.dump()}};
}

const json kRating = {{"home", {{"enable", true}}}, {"game", {{"enable", true}, {"count", 3}}}};
json ads(bool banner)
{
    return {{"interstital", {{"enable", true}, {"time", 60}, {"count", 5}}},
            {"banner", {{"enable", banner}}},
            {"rewarded", {{"enable", false}}}};
}

// Waits (in real time, a fifth of a second at a time, at most 30 s) until `condition`
// holds of the server's own frontend answer.
bool serverShows(UnleashServer& unleash, const std::function<bool(const json& toggles)>& condition)
{
    for (int attempt = 0; attempt < 150; ++attempt) {
        const auto answer = unleash.frontend();
        if (answer.status == 200 && condition(answer.body.value("toggles", json::array()))) return true;
        QEventLoop pause;
        QTimer::singleShot(200, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

std::optional<std::string> payloadOf(const json& toggles, const std::string& name)
{
    for (const auto& toggle : toggles) {
        if (toggle.value("name", "") == name) return toggle["variant"]["payload"].value("value", "");
    }
    return std::nullopt;
}

class RemoteConfigManagerUnleashTests : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        platform::DeploymentSettings::load(platform::Bundle::main());
        platform::MainQueue::install(nullptr);
    }

    void pointAt(const UnleashServer& unleash, const std::string& token)
    {
        platform::DeploymentSettings::load(platform::Bundle::main(),
                                           {{"UnleashFrontendURL", unleash.frontendUrl()},
                                            {"UnleashFrontendToken", token},
                                            {"UnleashPollSeconds", std::to_string(kPollSeconds)}});
    }

    // A new process on the same data folder, with the game pointed at `unleash` with `token`.
    RemoteConfigManager& relaunch(const UnleashServer& unleash, const std::string& token)
    {
        platform::SharedInstances::resetForTesting();
        pointAt(unleash, token);
        return RemoteConfigManager::shared();
    }

    // Waits until no request is on its way, and runs what its answer posted.
    bool settled()
    {
        const bool idle = queue->runUntil([] { return platform::InFlightInput::count() == 0; }, 10s);
        queue->runDueTasks();
        return idle;
    }

    bool waitForLine(const std::string& line, std::size_t count = 1)
    {
        return queue->runUntil(
            [&] {
                const auto& lines = console.lines();
                return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line)) >= count;
            },
            10s);
    }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    platform::ConsoleCapture console;
};

TEST_F(RemoteConfigManagerUnleashTests, TheGamesValuesFollowTheToggles)
{
    if (const auto why = UnleashServer::unavailable()) GTEST_SKIP() << "skipped: " << *why;
    PostgresCluster database("unleash");
    if (database.missing()) GTEST_SKIP() << "skipped: " << *database.problem();
    ASSERT_FALSE(database.problem()) << *database.problem();
    UnleashServer unleash(database.url());
    if (unleash.missing()) GTEST_SKIP() << "skipped: " << *unleash.problem();
    ASSERT_FALSE(unleash.problem()) << *unleash.problem();

    ASSERT_TRUE(unleash.createToggle("onboarding", {{"type", "string"}, {"value", "onboarding_v1"}}));
    ASSERT_TRUE(unleash.createToggle("ratingPopUp", jsonPayload(kRating)));
    ASSERT_TRUE(unleash.createToggle("ads_config", jsonPayload(ads(true))));
    ASSERT_TRUE(serverShows(unleash, [](const json& toggles) { return toggles.size() == 3; }));

    platform::MainQueue::install(queue);
    IsolatedDataFolder data;
    UserDefaultService::shared().isFirstLaunch().setValue(false);  // a later launch follows updates
    pointAt(unleash, UnleashServer::kFrontendToken);

    // The first fetch.
    auto& manager = RemoteConfigManager::shared();
    std::vector<AdsConfigModel> published;
    auto subscription = manager.adsConfig().subscribe([&](const AdsConfigModel& value) { published.push_back(value); });
    ASSERT_TRUE(waitForLine("RC GET ALL VALUE!!!")) << "the first fetch never applied";
    EXPECT_TRUE(console.contains("RC FETCH"));
    EXPECT_EQ(manager.currentOnboarding(), "onboarding_v1");
    EXPECT_TRUE(manager.currentRatingConfig().game.enable);
    EXPECT_EQ(manager.currentRatingConfig().game.count, 3);
    EXPECT_TRUE(manager.currentAdsConfig().banner.enable);
    EXPECT_EQ(manager.currentAdsConfig().interstital.count, 5);

    // A changed payload: the next poll, one interval later, publishes it.
    ASSERT_TRUE(unleash.setPayload("ads_config", jsonPayload(ads(false))));
    ASSERT_TRUE(serverShows(unleash,
                            [](const json& toggles) { return payloadOf(toggles, "ads_config") == ads(false).dump(); }));
    const auto before = published.size();
    queue->advance(kPollSeconds * 1000);
    ASSERT_TRUE(waitForLine("RC REALTIME")) << "the change was not seen within one interval";
    ASSERT_TRUE(waitForLine("RC GET ALL VALUE!!!", 2));
    ASSERT_GT(published.size(), before);
    EXPECT_FALSE(published.back().banner.enable);
    EXPECT_FALSE(manager.currentAdsConfig().banner.enable);

    // A bad token, on the next launch: the values the client kept (fetched less than the
    // expiration ago) start it, and the polls the server refuses are one line that
    // changes nothing.
    subscription.dispose();
    const std::string refused =
        "RemoteConfig: the fetch failed: " + unleash.frontendUrl() + ": the frontend API refused the token (HTTP 401)";
    {
        auto& relaunched = relaunch(unleash, "default:development.not-a-token");
        ASSERT_TRUE(waitForLine("RC GET ALL VALUE!!!", 3)) << "the kept values did not start the next launch";
        for (int poll = 0; poll < 2; ++poll) {
            queue->advance(kPollSeconds * 1000);
            ASSERT_TRUE(waitForLine(refused));
            ASSERT_TRUE(settled());
        }
        EXPECT_EQ(std::count(console.lines().begin(), console.lines().end(), refused), 1);
        EXPECT_EQ(relaunched.currentOnboarding(), "onboarding_v1");
        EXPECT_FALSE(relaunched.currentAdsConfig().banner.enable);
        EXPECT_EQ(relaunched.currentRatingConfig().game.count, 3);
    }

    // A disabled toggle, with the right token again: its key is gone, which the decoding
    // reports once, however often the server is asked; the last good values stay.
    auto& manager2 = relaunch(unleash, UnleashServer::kFrontendToken);
    ASSERT_TRUE(waitForLine("RC GET ALL VALUE!!!", 4));
    ASSERT_TRUE(unleash.setEnabled("ads_config", false));
    ASSERT_TRUE(serverShows(unleash, [](const json& toggles) { return !payloadOf(toggles, "ads_config"); }));
    const auto errorLines = [this] {
        return std::count_if(console.lines().begin(), console.lines().end(),
                             [](const std::string& line) { return line.rfind("Error: ", 0) == 0; });
    };
    EXPECT_EQ(errorLines(), 0);
    queue->advance(kPollSeconds * 1000);
    ASSERT_TRUE(waitForLine("RC REALTIME", 2));
    EXPECT_EQ(errorLines(), 1);
    for (int poll = 0; poll < 2; ++poll) {
        queue->advance(kPollSeconds * 1000);
        ASSERT_TRUE(settled());
    }
    EXPECT_EQ(errorLines(), 1);
    EXPECT_FALSE(manager2.currentAdsConfig().banner.enable);
    EXPECT_EQ(manager2.currentAdsConfig().interstital.count, 5) << "the last good ads configuration stays";
    EXPECT_EQ(manager2.currentOnboarding(), "onboarding_v1");
}

}  // namespace
