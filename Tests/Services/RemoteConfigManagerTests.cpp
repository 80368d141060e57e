#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Services/RemoteConfigManager.h"
#include "Services/UserDefaultService.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/LocalHttpServer.h"

namespace {
using namespace std::chrono_literals;
using testsupport::LocalHttpServer;

// The two places differ in shape: home carries only a switch, game also a count.
const nlohmann::json kRating = {{"home", {{"enable", true}}}, {"game", {{"enable", true}, {"count", 3}}}};
// The key interstital is spelled the way the decoder reads it, as the path in its error message
// shows. Another spelling here would be a missing key and would make the ads value fail.
const nlohmann::json kAds = {{"interstital", {{"enable", true}, {"time", 60}, {"count", 5}}},
                             {"banner", {{"enable", true}}},
                             {"rewarded", {{"enable", false}}}};

// Each argument replaces one part of a valid document, so a test changes just the value it is
// about.
nlohmann::json document(nlohmann::json rating = kRating, nlohmann::json ads = kAds)
{
    return {{"onboarding", "onboarding_v1"}, {"ratingPopUp", std::move(rating)}, {"ads_config", std::move(ads)}};
}

class RemoteConfigManagerTests : public ::testing::Test {
protected:
    // The queue comes first because the client and the manager deliver their work through it. Both
    // addresses have an answer before the client is made, and the manager is left alone, since
    // touching it would already start the fetch.
    void SetUp() override
    {
        platform::MainQueue::install(queue);
        serve(document());
        server.setResponse("/config/stream", LocalHttpServer::Response::stream());
        platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
            platform::RemoteConfigClient::make(server.url("/config"), server.url("/config/stream")));
    }
    // Loading the settings again undoes the override one of the tests makes. The instances go
    // before the queue does, so none of them is left running without one.
    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        platform::DeploymentSettings::load(platform::Bundle::main());
        platform::MainQueue::install(nullptr);
    }

    // A changed document needs a new etag as well, because the tag is what tells a client whether
    // the copy it holds is still current.
    void serve(const nlohmann::json& json, const std::string& etag = "v1")
    {
        server.setResponse("/config", LocalHttpServer::Response::json(json.dump(), etag));
    }

    // Waits until the fetch the manager started (if any) has ended: a fetch of ours joins
    // it, and its completion comes after the manager's, whose own posted work then runs.
    bool waitForTheManagersFetch()
    {
        bool done = false;
        platform::RemoteConfigClient::shared().fetch(
            0, [&done](platform::FetchStatus, std::optional<std::string>) { done = true; });
        // The result is kept before the remaining tasks run, so the return value says whether the
        // fetch ended within five seconds of real time.
        const bool ended = queue->runUntil([&] { return done; }, 5s);
        queue->runDueTasks();
        return ended;
    }

    // Waits (in real time, for the loopback network) until `line` has been printed.
    bool waitForLine(const std::string& line)
    {
        return queue->runUntil([&] { return console.contains(line); }, 5s);
    }

    IsolatedDataFolder data;
    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    LocalHttpServer server;
    platform::ConsoleCapture console;
};

TEST_F(RemoteConfigManagerTests, AFetchPublishesAllThreeValuesThenTrue)
{
    auto& manager = RemoteConfigManager::shared();
    std::vector<bool> allValues;
    // Subscribing straight after creation catches the initial false; the later true can only come
    // once the queue runs.
    auto subscription = manager.didGetAllValue().subscribe([&](const bool& value) { allValues.push_back(value); });
    EXPECT_EQ(allValues, std::vector<bool>{false}) << "the stream replays its initial value";
    EXPECT_FALSE(manager.currentAdsConfig().banner.enable);

    // This line is the last of the run, so the full output and all three values can be checked as
    // soon as it appears.
    ASSERT_TRUE(waitForLine("RC GET ALL VALUE!!!"));

    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "RC FETCH");
    EXPECT_EQ(lines[1].rfind("RC 2: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("RC 3: ", 0), 0u);
    EXPECT_EQ(allValues, (std::vector<bool>{false, true}));
    EXPECT_TRUE(RemoteConfigManager::isRemoteConfigReady());
    EXPECT_EQ(manager.currentOnboarding(), "onboarding_v1");
    EXPECT_EQ(manager.currentRatingConfig(), (RatingPopupModel{{true}, {true, 3}}));
    EXPECT_EQ(manager.currentAdsConfig(), (AdsConfigModel{{true, 60, 5}, {true}, {false}}));
    EXPECT_EQ(server.openStreamCount("/config/stream"), 0u) << "no real-time listener on a first launch";
    subscription.dispose();
}

TEST_F(RemoteConfigManagerTests, AValueThatFailsToDecodeStopsTheRunWhereItFails)
{
    // The flag ratingApplied says whether the rating was published before the run stopped. Ads
    // come after it, so a bad rating also holds back a valid ads value.
    struct Case {
        nlohmann::json rating;
        nlohmann::json ads;
        bool ratingApplied;
    };
    auto adsWithoutRewarded = kAds;
    adsWithoutRewarded.erase("rewarded");
    auto ratingWithFraction = kRating;
    ratingWithFraction["game"]["count"] = 3.5;
    auto ratingWithExtra = kRating;
    ratingWithExtra["extra"] = "ignored";
    // Traced in order: ads without rewarded fail after the rating was applied; a count of 3.5 is
    // not an integer and fails at the rating; an unknown extra key does no harm, so that case
    // stops only at the ads; a null rating stands for a missing key and fails at the rating.
    for (const auto& [rating, ads, ratingApplied] :
         {Case{kRating, adsWithoutRewarded, true}, Case{ratingWithFraction, kAds, false},
          Case{ratingWithExtra, adsWithoutRewarded, true}, Case{nullptr, kAds, false}}) {
        // The old client and manager go first, then the cache file, then a new client is made, so
        // each case begins like a first launch with nothing remembered.
        platform::SharedInstances::resetForTesting();
        std::filesystem::remove(data.path() / "RemoteConfigCache.json");  // no answer from an earlier case
        console.take();
        auto json = document(rating, ads);
        // Removes the key altogether, so this case tests an absent value and not one that is
        // present as null.
        if (rating.is_null()) json.erase("ratingPopUp");
        // The tag is derived from the content, which gives the cases differing tags and keeps one
        // document from passing for another.
        serve(json, std::to_string(std::hash<std::string>{}(json.dump())));
        platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
            platform::RemoteConfigClient::make(server.url("/config"), server.url("/config/stream")));

        auto& manager = RemoteConfigManager::shared();
        // Waits for the error line, because the line that marks a complete run does not come in
        // these cases.
        ASSERT_TRUE(queue->runUntil(
            [&] {
                for (const auto& line : console.lines()) {
                    if (line.rfind("Error: ", 0) == 0) return true;
                }
                return false;
            },
            5s))
            << json.dump();
        EXPECT_FALSE(console.contains("RC GET ALL VALUE!!!"));
        EXPECT_FALSE(RemoteConfigManager::isRemoteConfigReady());
        EXPECT_EQ(manager.currentAdsConfig(), AdsConfigModel{}) << "the ads configuration keeps its initial value";
        // Compares two truth values: the rating equals its initial value exactly when it was not
        // applied.
        EXPECT_EQ(manager.currentRatingConfig() == RatingPopupModel{}, !ratingApplied) << json.dump();
        EXPECT_EQ(manager.currentOnboarding(), "onboarding_v1") << "published before the failing value";
    }
}

// A document whose values do not decode is not what the next launch starts from: the
// values before it are put back and the next launch asks the service again, within the
// expiration too, so once the service is mended its values apply at once.
TEST_F(RemoteConfigManagerTests, ValuesThatFailToDecodeAreNotKeptForLaterLaunches)
{
    auto badAds = kAds;
    badAds["interstital"]["count"] = "five";
    serve(document(kRating, badAds), "bad");
    (void)RemoteConfigManager::shared();
    // Waiting for the whole text also pins down the path to the faulty value and both types named
    // in the message.
    ASSERT_TRUE(queue->runUntil(
        [&] { return console.contains("Error: $.interstital.count: expected an integer, found a string"); }, 5s));
    EXPECT_EQ(platform::RemoteConfigClient::shared().bytes("ads_config"), "")
        << "the values active before (none) are active again";

    // The next launch, well within the 1800 s expiration.
    platform::SharedInstances::resetForTesting();
    // The new client works on the same data folder as the old one, so whatever the first launch
    // left on disk is what this one starts from.
    platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
        platform::RemoteConfigClient::make(server.url("/config"), server.url("/config/stream")));
    // Moves the virtual clock by 60,000 ms, that is 60 seconds of the 1800. Had the bad answer
    // been kept as fresh, no request would be due yet.
    queue->advance(60'000);
    serve(document(), "good");
    // Read before the manager is created, since creating it starts the request that is to be
    // counted.
    const auto requestsBefore = server.requestCount("/config");
    console.take();
    (void)RemoteConfigManager::shared();
    ASSERT_TRUE(waitForLine("RC GET ALL VALUE!!!"));
    EXPECT_EQ(server.requestCount("/config"), requestsBefore + 1);
    // With a validator the server could answer that nothing has changed and send no body, which
    // would leave this launch without values to decode.
    const auto conditional = server.requests().back().header("if-none-match");
    EXPECT_EQ(conditional, "") << "the bad answer's validator is forgotten";
    EXPECT_TRUE(RemoteConfigManager::shared().currentAdsConfig().interstital.enable);
}

TEST_F(RemoteConfigManagerTests, AServerThatIsDownLeavesEveryStreamAtItsInitialValue)
{
    server.shutDown();
    auto& manager = RemoteConfigManager::shared();
    ASSERT_TRUE(waitForTheManagersFetch());
    queue->advance(60'000);
    // The client says once why nothing came; the manager itself stays silent.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(console.lines().front().starts_with("RemoteConfig: the fetch failed: ")) << console.lines().front();
    EXPECT_FALSE(RemoteConfigManager::isRemoteConfigReady());
    EXPECT_EQ(manager.currentOnboarding(), "");
}

TEST_F(RemoteConfigManagerTests, LaterLaunchesApplyRealTimeUpdates)
{
    // Set before the manager is created, because the real-time listener is opened only on launches
    // after the first.
    UserDefaultService::shared().isFirstLaunch().setValue(false);
    auto& manager = RemoteConfigManager::shared();
    std::vector<bool> allValues;
    auto subscription = manager.didGetAllValue().subscribe([&](const bool& value) { allValues.push_back(value); });
    ASSERT_TRUE(waitForLine("RC GET ALL VALUE!!!"));
    // The event must not be pushed before the stream is open, or there would be no listener to
    // receive it.
    ASSERT_TRUE(queue->runUntil([&] { return server.openStreamCount("/config/stream") == 1; }, 5s));

    auto changed = kAds;
    changed["banner"]["enable"] = false;
    // The new document is in place before the event goes out, as the event carries only a tag and
    // the values have to be fetched.
    serve(document(kRating, changed), "v2");
    server.push("/config/stream", "event: update\ndata: v2\n\n");

    ASSERT_TRUE(waitForLine("RC REALTIME"));
    // The line is printed before the values are published, so the third entry needs a wait of its
    // own. The sequence is the replayed false, true for the first fetch and true for the update.
    ASSERT_TRUE(queue->runUntil([&] { return allValues.size() == 3; }, 5s));
    EXPECT_EQ(allValues, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(manager.currentAdsConfig().banner.enable);
    subscription.dispose();
}

TEST_F(RemoteConfigManagerTests, ATrippedProtectionCheckMakesNoRequest)
{
    // Only the setting is changed; the client made in SetUp still points at the working local
    // server. An empty onboarding value therefore means that the manager did not ask, not that
    // asking failed.
    platform::DeploymentSettings::load(platform::Bundle::main(), {{"RemoteConfigURL", "http://192.0.2.7/config"}});
    auto& manager = RemoteConfigManager::shared();
    // This wait makes a fetch of its own through the client, so the checks look at the manager's
    // line and stream and not at the server's request count.
    ASSERT_TRUE(waitForTheManagersFetch());
    EXPECT_FALSE(console.contains("RC FETCH"));
    EXPECT_EQ(manager.currentOnboarding(), "");
}
}  // namespace
