#include <gtest/gtest.h>

#include <algorithm>

#include "Support/TemporaryDirectory.h"
#include "Support/ZarvishProcess.h"

namespace {
using nlohmann::json;

// rfind with position 0 can match only at the start of the line, so this is a starts-with test
// that does not search the rest of a long line.
std::size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.rfind(prefix, 0) == 0; }));
}

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(AdsEndToEndTests, TheLaunchPreloadsAndAReturnShowsAnAppOpenAdUntilItIsClosed)
{
    // Declared before the process, so it is destroyed after it: the folder outlives the
    // application that writes to it.
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    const auto launch = app.console();
    for (const char* line :
         {"Preload Interstitial: true", "Preload App Open: successfully.", "Banner Loaded: true", "disable tracking"}) {
        EXPECT_TRUE(has(launch, line)) << line;
    }
    // The count is taken before the return, so the check below measures the one ad the return
    // adds, whatever the launch presented.
    const auto before = app.platform()["ads_presented"].size();

    app.lifeCycle("background");
    app.lifeCycle("active");
    app.advance(1000);
    const auto returned = app.console();
    EXPECT_TRUE(has(returned, "App open ad will be displayed."));
    const auto presented = app.platform()["ads_presented"];
    // An assertion rather than an expectation: it guarantees at least one entry before back() is
    // used below.
    ASSERT_EQ(presented.size(), before + 1);
    EXPECT_EQ(presented.back()["format"], "app_open");
    EXPECT_EQ(presented.back()["unit"], "house-app-open");

    EXPECT_EQ(app.tap({{"id", "adCallToActionButton"}})["ok"], true);
    EXPECT_EQ(app.platform()["opened_urls"].size(), 1u) << "the call to action opens the address outside";
    EXPECT_EQ(app.tap({{"id", "adCloseButton"}})["ok"], true);
    app.advance(1000);
    EXPECT_TRUE(has(app.console(), "App open ad was dismissed."));
    EXPECT_EQ(app.sendCommand({{"cmd", "screens"}})["presented"], json::array());
    app.quit();
}

std::size_t bannersPresented(ZarvishProcess& app)
{
    const auto presented = app.platform()["ads_presented"];
    std::size_t count = 0;
    for (const auto& shown : presented) count += shown["format"] == "banner";
    return count;
}

TEST(AdsEndToEndTests, EachScreenShowsOneBannerAndCountsItOnceWhenItComesOnScreen)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    const auto bannersShown = [&] { return app.find({{"type", "BannerView"}}).size(); };
    EXPECT_EQ(bannersShown(), 1u);
    EXPECT_EQ(bannersPresented(app), 1u) << "the other tab's banner is not on screen yet";

    EXPECT_EQ(app.tapAndSettle({{"id", "Tessarin"}})["ok"], true);
    EXPECT_EQ(bannersShown(), 1u);
    EXPECT_EQ(bannersPresented(app), 2u);
    EXPECT_EQ(app.tapAndSettle({{"id", "Zarvish"}})["ok"], true);
    EXPECT_EQ(bannersPresented(app), 2u) << "coming back shows the same banner";

    for (const auto& cell : app.find({{"type", "CategoryCollectionViewCell"}})) {
        if (cell["index"] != 1) continue;
        const auto& frame = cell["frame"];
        app.sendCommand({{"cmd", "tap"},
                         {"x", frame[0].get<double>() + frame[2].get<double>() / 2},
                         {"y", frame[1].get<double>() + frame[3].get<double>() / 2}});
        app.advance(500);
    }
    EXPECT_EQ(app.tapAndSettle({{"id", "playButton"}})["ok"], true);
    ASSERT_EQ(app.sendCommand({{"cmd", "screens"}})["stack"].back(), "CardViewController");
    EXPECT_EQ(bannersShown(), 1u);
    EXPECT_EQ(bannersPresented(app), 3u) << "one banner per game";
    EXPECT_EQ(countPrefix(app.console(), "✅ Banner loaded: "), 3u) << "one banner loaded per slot";
    app.quit();
}

TEST(AdsEndToEndTests, AGameOfCountSwipesPresentsAnInterstitialWithoutMovingTheStoredTime)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    // Read once the home has appeared, because the first appearance of the Zarvish tab may store
    // the time itself. From here on the value must not move.
    const auto storedBefore = app.defaults()["adsConfig"];

    // Two packs, then Play: the bundled cadence is one interstitial every 10 cards.
    const auto cells = app.sendCommand({{"cmd", "find"}, {"type", "CategoryCollectionViewCell"}})["views"];
    for (const auto& cell : cells) {
        if (cell["index"] != 1 && cell["index"] != 2) continue;
        const auto& frame = cell["frame"];
        // The frame is x, y, width, height, so the tap lands in the middle of the cell: a frame of
        // 20, 100, 160, 200 is tapped at 100, 200.
        app.sendCommand({{"cmd", "tap"},
                         {"x", frame[0].get<double>() + frame[2].get<double>() / 2},
                         {"y", frame[1].get<double>() + frame[3].get<double>() / 2}});
        app.advance(500);
    }
    EXPECT_EQ(app.tap({{"id", "playButton"}})["ok"], true);
    app.advance(1500);
    ASSERT_EQ(app.sendCommand({{"cmd", "screens"}})["stack"].back(), "CardViewController");
    // Reads and drops the lines printed so far, so that the interstitial line searched for below
    // must come from the swipes.
    app.console();
    // Nine swipes reach the cadence of 10: the first card is up before the first swipe, so the
    // ninth brings the tenth card.
    for (int swipe = 0; swipe < 9; ++swipe) {
        app.sendCommand({{"cmd", "swipe"}, {"direction", "left"}});
        app.advance(700);
    }
    app.advance(1000);
    const auto lines = app.console();
    EXPECT_TRUE(has(lines, "Interstitial Ad will present full screen content."));
    const auto presented = app.platform()["ads_presented"];
    EXPECT_EQ(presented.back()["format"], "interstitial");
    EXPECT_EQ(app.defaults()["adsConfig"], storedBefore) << "the swipe cadence leaves interstitialLastTime alone";
    const auto escape = app.sendCommand({{"cmd", "key"}, {"key", "Escape"}});
    EXPECT_EQ(escape["handled"], true) << "Escape closes the ad like its close button";
    app.advance(1000);
    EXPECT_TRUE(has(app.console(), "Interstitial Ad did dismiss full screen content."));
    app.quit();
}

TEST(AdsEndToEndTests, AnUnknownPrimaryUnitFallsBackWithExactlyOneFailureLine)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path(), {"--set", "AdUnitInterstitial=no-such-unit"});
    ASSERT_TRUE(app.started());
    app.advance(2600);
    const auto lines = app.console();
    // One line is the failure of the overridden unit. A second would mean that the fallback failed
    // as well, and none that the override had no effect.
    EXPECT_EQ(countPrefix(lines, "Failed to load interstitial ad with error: "), 1u);
    EXPECT_TRUE(has(lines, "Preload Interstitial: true"));
    app.quit();
}

TEST(AdsEndToEndTests, EachBecomingActiveRequestsTrackingAuthorisation)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path(), {"--set", "TrackingAuthorization=authorized"});
    ASSERT_TRUE(app.started());
    app.advance(100);
    EXPECT_TRUE(has(app.console(), "enable tracking"));
    app.lifeCycle("background");
    app.lifeCycle("active");
    app.advance(100);
    const auto lines = app.console();
    // The line from the launch went with the previous read, so the one counted here belongs to the
    // return from the background.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "enable tracking"), 1);
    EXPECT_FALSE(has(lines, "App open ad will be displayed.")) << "not during the first run";
    app.quit();
}

TEST(AdsEndToEndTests, TheCountdownSplashAsksForConsentAndHandsOverToTheHome)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path(), {"--set", "FirstScreen=splash"});
    ASSERT_TRUE(app.started());
    app.advance(500);
    // Half a second in, the countdown must still show its starting number.
    EXPECT_EQ(app.sendCommand({{"cmd", "find"}, {"text", "App is done loading in: 5"}})["views"].size(), 1u);
    EXPECT_EQ(app.tap({{"text", "Do not consent"}})["ok"], true);
    app.advance(6000);
    const auto screens = app.sendCommand({{"cmd", "screens"}});
    // Braces around one string build a JSON array of one element, so the home must be the only
    // screen on the stack, with the splash gone from beneath it.
    EXPECT_EQ(screens["stack"], (json{"TabBarViewController"}));
    EXPECT_TRUE(has(app.console(), "Preload App Open: successfully."));
    app.quit();
}

}  // namespace
