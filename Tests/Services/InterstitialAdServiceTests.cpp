/*
 * Drives the interstitial service through a staged screen, clock and ad catalogue, and checks what
 * is presented, stored and printed. An ad is loaded, presented and, after its dismissal or a
 * failed presentation, replaced by a new one. There are two ways to show it: one compares the
 * clock with a stored time and updates that time, the other ignores it. Results arrive through
 * Outcome, where done without a value means the service declined, and a value of false means that
 * loading failed.
 */
#include <gtest/gtest.h>

#include "Support/AdsStage.h"

namespace {

bool startsWith(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// Counting by prefix lets a test ignore the variable text, such as the reason for a failure, that
// follows a fixed opening.
std::size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return startsWith(line, prefix); }));
}

TEST(InterstitialAdServiceTests, TheTimeGatedEntryLoadsPresentsRecordsAndReloadsAfterTheDismissal)
{
    AdsStage stage({.interstitial = true, .time = 60});
    auto& service = InterstitialAdService::shared();

    Outcome<bool> shown;
    shown.listen(service.showInterstitialIfTimeAllows(stage.screen));
    // Settling runs the pending work and also moves the clock on by one second. Expected times
    // after it are therefore written as now() - 1, the second in which the entry was called.
    stage.settle();
    ASSERT_TRUE(shown.done);
    EXPECT_EQ(shown.value, true) << "a fresh installation (last time 0) passes the gate";
    EXPECT_TRUE(stage.adOnScreen());
    EXPECT_EQ(stage.lastTime(), stage.now() - 1) << "the time of the presentation is stored";
    // Both time lines show the stored time as it was before the presentation, so the last time in
    // them is still 0.
    const std::string times = std::to_string(stage.now() - 1) + " - Last Time: 0";
    EXPECT_EQ(
        stage.console.take(),
        (std::vector<std::string>{"===> Current Time 1: " + times, "===> Current Time 2: " + times,
                                  "InterstitialAd ad loaded.", "Interstitial Ad will present full screen content."}));
    const auto& presented = platform::RecordingServices::shared().adsPresented;
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].format, "interstitial");
    EXPECT_EQ(presented[0].unit, "house-interstitial");

    // The replacement is tied to the dismissal: the load line appears only in the output taken
    // after this call, not in the four lines before it.
    ASSERT_TRUE(stage.closeAd());
    EXPECT_FALSE(stage.adOnScreen());
    EXPECT_EQ(stage.console.take(), (std::vector<std::string>{"Interstitial Ad did dismiss full screen content.",
                                                              "InterstitialAd ad loaded."}));
    ASSERT_NE(service.interstitialAd, nullptr) << "the next one is loaded at once";
}

TEST(InterstitialAdServiceTests, ExactlyTimeSecondsIsNotEnoughAndOneMoreIs)
{
    AdsStage stage({.interstitial = true, .time = 60});
    auto& service = InterstitialAdService::shared();
    // An ad is loaded beforehand so that the time is the only thing that can decide the two
    // attempts below.
    Outcome<bool> preload;
    preload.listen(service.preloadInterstitial());
    stage.settle();
    ASSERT_EQ(preload.value, true);

    AdsModel model;
    // With 60 seconds elapsed and a limit of 60 the entry declines, so the comparison is strict:
    // elapsed must be greater than the limit.
    model.interstitialLastTime = stage.now() - 60;
    UserDefaultService::shared().adsConfig().setValue(model);
    Outcome<bool> tooSoon;
    tooSoon.listen(service.showInterstitialIfTimeAllows(stage.screen));
    // No settling happens between the call and this check, so the refusal is known as soon as the
    // entry returns.
    EXPECT_TRUE(tooSoon.done);
    EXPECT_FALSE(tooSoon.value.has_value()) << "exactly 60 seconds: declined";
    EXPECT_FALSE(stage.adOnScreen());

    // The argument is in milliseconds: 1000 moves the clock from 60 to 61 seconds after the stored
    // time.
    stage.settle(1000);
    Outcome<bool> inTime;
    inTime.listen(service.showInterstitialIfTimeAllows(stage.screen));
    EXPECT_EQ(inTime.value, true) << "61 seconds: the loaded ad is presented at once";
    stage.settle();
    EXPECT_TRUE(stage.adOnScreen());
}

TEST(InterstitialAdServiceTests, AClockSetBackGivesNoTimeGatedInterstitial)
{
    AdsStage stage({.interstitial = true, .time = 60});
    AdsModel model;
    // The stored time lies an hour ahead, so the elapsed time is -3600 seconds, which is below the
    // limit of 60.
    model.interstitialLastTime = stage.now() + 3600;
    UserDefaultService::shared().adsConfig().setValue(model);
    Outcome<bool> shown;
    shown.listen(InterstitialAdService::shared().showInterstitialIfTimeAllows(stage.screen));
    stage.settle();
    EXPECT_TRUE(shown.done);
    EXPECT_FALSE(shown.value.has_value());
    // The stored time has not changed. The clock gained one second while settling, and subtracting
    // 1 leads back to the value written above.
    EXPECT_EQ(stage.lastTime(), stage.now() + 3600 - 1);
}

TEST(InterstitialAdServiceTests, WithInterstitialsOffEveryEntryDeclinesAndOnlyTheFirstTimeLineIsPrinted)
{
    AdsStage stage({.interstitial = false});
    auto& service = InterstitialAdService::shared();
    Outcome<bool> preload, gated, cadence;
    preload.listen(service.preloadInterstitial());
    gated.listen(service.showInterstitialIfTimeAllows(stage.screen));
    cadence.listen(service.showInterstitial(stage.screen));
    stage.settle();
    // A declined request still completes, so a caller that waits for it is not left hanging.
    for (const auto* outcome : {&preload, &gated, &cadence}) {
        EXPECT_TRUE(outcome->done);
        EXPECT_FALSE(outcome->value.has_value());
    }
    const auto lines = stage.console.take();
    // The single line comes from the time-gated entry, which prints the first time line before it
    // looks at whether interstitials are on and stops before the second. The other two entries
    // print nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(startsWith(lines[0], "===> Current Time 1: "));
    EXPECT_EQ(service.interstitialAd, nullptr);
}

TEST(InterstitialAdServiceTests, AFailingPrimaryUnitFallsBackWithOneLine)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        bool loaded;
        std::size_t failureLines;
    };
    // One failure line is printed for each unit that fails: with only the primary unknown the
    // fallback loads and the result is true after 1 line, with both unknown the result is false
    // after 2.
    const std::vector<Case> cases = {
        {"primary unknown", {{"AdUnitInterstitial", "no-such-unit"}}, true, 1},
        {"both unknown",
         {{"AdUnitInterstitial", "no-such-unit"}, {"AdUnitInterstitialFallback", "nor-this"}},
         false,
         2},
    };
    for (const auto& testCase : cases) {
        // A new stage for each case keeps an ad or a console line of one case out of the next.
        AdsStage stage({}, testCase.settings);
        Outcome<bool> preload;
        preload.listen(InterstitialAdService::shared().preloadInterstitial());
        stage.settle();
        EXPECT_EQ(preload.value, testCase.loaded) << testCase.name;
        const auto lines = stage.console.take();
        EXPECT_EQ(countPrefix(lines, "Failed to load interstitial ad with error: "), testCase.failureLines)
            << testCase.name;
        // The first line names the primary unit in both cases, which fixes the order in which the
        // units are tried.
        EXPECT_EQ(lines.front(),
                  "Failed to load interstitial ad with error: no fill: the house catalogue has no interstitial ad for "
                  "no-such-unit")
            << testCase.name;
    }
}

TEST(InterstitialAdServiceTests, TheSwipeCadenceLeavesTheStoredTimeAlone)
{
    AdsStage stage({.interstitial = true, .time = 60});
    Outcome<bool> shown;
    shown.listen(InterstitialAdService::shared().showInterstitial(stage.screen));
    stage.settle();
    EXPECT_EQ(shown.value, true);
    EXPECT_TRUE(stage.adOnScreen());
    // The time is still that of a fresh installation, so an ad shown this way does not delay the
    // next time-gated one.
    EXPECT_EQ(stage.lastTime(), 0);
}

TEST(InterstitialAdServiceTests, AnAdThatCannotBePresentedIsReplaced)
{
    AdsStage stage({.interstitial = true});
    auto& service = InterstitialAdService::shared();
    Outcome<bool> first;
    first.listen(service.showInterstitial(stage.screen));
    stage.settle();
    ASSERT_TRUE(stage.adOnScreen());
    // Drops the lines of the first ad, so that the counts below concern only the second attempt.
    stage.console.take();

    // Another one loaded meanwhile cannot be shown over the first.
    service.interstitialAd.reset();
    Outcome<bool> second;
    second.listen(service.showInterstitial(stage.screen));
    stage.settle();
    EXPECT_EQ(second.value, true) << "the entry presented; the failure comes through the delegate";
    const auto lines = stage.console.take();
    EXPECT_EQ(countPrefix(lines, "Interstitial Ad did fail to present full screen content."), 1u);
    // The reload is the last thing printed, so it follows the failure. Without it the service
    // would be left holding an ad that had already failed to present.
    EXPECT_EQ(lines.back(), "InterstitialAd ad loaded.");
    EXPECT_NE(service.interstitialAd, nullptr);
}

}  // namespace
