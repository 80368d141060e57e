/*
 * Runs the shared app-open ad service against a stage with a virtual clock, a recorded console and
 * an ad catalogue. Requests return outcomes that the tests listen to; some are settled at once,
 * others when `settle` lets the pending work run, and checking before or after `settle` tells the
 * two apart. The tests follow an ad through loading, ageing, showing and dismissal, and also cover
 * refused and failed loads. The service is a shared instance, so each scenario builds its own
 * stage first.
 */
#include <gtest/gtest.h>

#include "Support/AdsStage.h"

namespace {

constexpr platform::Milliseconds kSecond = 1000;

// Counts the hand-overs, so a test can tell exactly one call from none or several.
class RecordingHandOver final : public AppOpenAdServiceDelegate {
public:
    void handOverToHome() override { ++handOvers; }
    int handOvers = 0;
};

// Preloads an ad and lets it arrive.
void preload(AdsStage& stage)
{
    Outcome<AppOpenAdResult> loaded;
    loaded.listen(AppOpenAdService::shared().preloadAppOpenAd());
    stage.settle();
    // Checks for an ad, not just for an answer, because the result may also hold an error.
    ASSERT_TRUE(loaded.value && std::holds_alternative<std::shared_ptr<platform::AppOpenAd>>(*loaded.value));
    // Drops the loading messages, so callers compare just the lines that follow.
    stage.console.take();
}

TEST(AppOpenAdServiceTests, AnAdIsFreshForJustUnderFourHours)
{
    // The two runs lie on either side of the limit, each with a new stage and a newly loaded ad.
    for (const bool stale : {false, true}) {
        AdsStage stage;
        preload(stage);
        auto& service = AppOpenAdService::shared();
        // Loading and settling may already have used up virtual time, so the ad's present age is
        // subtracted from the advance below.
        const auto age = stage.fixture.queue().clock().wallMilliseconds() - *service.loadTime;
        // Four hours are 14400 s. The fresh run ends at an age of 14399 s, the stale run at
        // exactly 14400 s, so the limit itself already counts as too old.
        stage.fixture.queue().advance((14400 - (stale ? 0 : 1)) * kSecond - age);

        Outcome<bool> shown;
        shown.listen(service.showAppOpenAdIfReady());
        stage.settle();
        // True in both runs: a stale ad is not a refusal. The service loads a new one and presents
        // that, as the longer list of messages shows.
        EXPECT_EQ(shown.value, true) << "stale " << stale;
        EXPECT_TRUE(stage.adOnScreen());
        const auto lines = stage.console.take();
        if (stale) {
            EXPECT_EQ(lines,
                      (std::vector<std::string>{"App open ad is not ready yet.", "Start preloading app open ad.",
                                                "Ad preloaded successfully.", "App open ad will be presented."}));
        } else {
            EXPECT_EQ(lines,
                      (std::vector<std::string>{"App open ad will be displayed.", "App open ad will be presented."}));
        }
    }
}

TEST(AppOpenAdServiceTests, TheDismissalHandsOverAndLoadsTheNextAd)
{
    AdsStage stage;
    preload(stage);
    auto& service = AppOpenAdService::shared();
    auto splash = std::make_shared<RecordingHandOver>();
    // Held weakly by the service, so the local `splash` must stay alive until the ad is closed.
    service.appOpenAdServiceDelegate = splash;

    Outcome<bool> first, second;
    first.listen(service.showAppOpenAdIfReady());
    second.listen(service.showAppOpenAdIfReady());
    EXPECT_EQ(first.value, true);
    EXPECT_EQ(second.value, false) << "a second return while the ad is on screen presents nothing";
    stage.settle();
    // Confirms on the presenting side that the second request did not put up another ad.
    EXPECT_EQ(platform::RecordingServices::shared().adsPresented.size(), 1u);
    stage.console.take();

    ASSERT_TRUE(stage.closeAd());
    // Closing the ad starts the next load without a new request, and it is complete by the time
    // these lines are read.
    EXPECT_EQ(stage.console.take(),
              (std::vector<std::string>{"App open ad was dismissed.", "Start preloading app open ad.",
                                        "Preload App Open: successfully."}));
    EXPECT_EQ(splash->handOvers, 1);
    EXPECT_TRUE(service.appOpenAdServiceDelegate.expired()) << "the delegate is let go of once it handed over";
    EXPECT_TRUE(service.isAdFresh());
    EXPECT_FALSE(service.isShowingAd);
}

TEST(AppOpenAdServiceTests, ASecondRequestWhileLoadingIsRefused)
{
    AdsStage stage;
    auto& service = AppOpenAdService::shared();
    Outcome<AppOpenAdResult> loading, refused;
    loading.listen(service.preloadAppOpenAd());
    // Made before `settle`, while the first load is still pending.
    refused.listen(service.preloadAppOpenAd());
    ASSERT_TRUE(refused.value.has_value()) << "refused at once";
    const auto& error = std::get<platform::AdError>(*refused.value);
    EXPECT_EQ(error.domain, "OpenAdService");
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.localizedDescription, "Ad is already loading or available");

    Outcome<bool> shown;
    shown.listen(service.showAppOpenAdIfReady());
    // Showing finds no ad and tries to preload one, which is refused because a load is already
    // running. The caller therefore hears false at once instead of waiting.
    EXPECT_EQ(shown.value, false);
    EXPECT_EQ(stage.console.take(),
              (std::vector<std::string>{"Start preloading app open ad.", "App open ad is not ready yet.",
                                        "Failed to preload ad: Ad is already loading or available"}));
    stage.settle();
    // The first load was left to finish, but its ad must not pop up by itself: the request to show
    // it has already been answered with false.
    EXPECT_FALSE(stage.adOnScreen());
}

TEST(AppOpenAdServiceTests, ALoadThatFailsLeavesTheServiceReadyForTheNextAttempt)
{
    // Replaces the ad unit with one the catalogue does not have, which makes the load fail with a
    // "no fill" error.
    AdsStage stage({}, {{"AdUnitAppOpen", "no-such-unit"}});
    auto& service = AppOpenAdService::shared();
    service.loadAppOpenAd();
    stage.settle();
    const std::string reason = "no fill: the house catalogue has no app_open ad for no-such-unit";
    EXPECT_EQ(stage.console.take(), (std::vector<std::string>{"Start preloading app open ad.",
                                                              "App open ad failed to preload with error: " + reason,
                                                              "Preload App Open: Failed to preload ad: " + reason}));
    // A flag left set here would make later preloads be refused as already loading, and a leftover
    // ad or load time could pass for a usable ad.
    EXPECT_FALSE(service.isLoadingAd);
    EXPECT_EQ(service.appOpenAd, nullptr);
    EXPECT_FALSE(service.loadTime.has_value());
}

}  // namespace
