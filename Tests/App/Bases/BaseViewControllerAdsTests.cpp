/*
 * Checks how a screen built on BaseViewController fills its banner slot and asks for an
 * interstitial. AdsStage supplies the configuration, the window and the captured console; the
 * tests move its time on and read the printed outcome.
 */
#include <gtest/gtest.h>

#include "App/Bases/BaseViewController.h"
#include "Platform/Ads/BannerView.h"
#include "Support/AdsStage.h"

namespace {

// The using declarations make the two inherited methods callable from the tests without changing
// what they do.
class AdsScreen final : public BaseViewController {
public:
    [[nodiscard]] std::string typeName() const override { return "AdsScreen"; }
    using BaseViewController::setupBanner;
    using BaseViewController::showInterstitialAfterAppearing;
};

TEST(BaseViewControllerAdsTests, TheBannerSlotGetsABannerAndTheScreenPrintsTheOutcome)
{
    AdsStage stage;
    auto screen = std::make_shared<AdsScreen>();
    stage.fixture.setRoot(screen);
    screen->setupBanner(RemoteConfigManager::shared().currentAdsConfig());
    stage.settle();
    EXPECT_EQ(stage.console.count("Banner Loaded: true"), 1u);
    const auto& slot = screen->screenBannerContainer();
    ASSERT_EQ(slot->subviews().size(), 1u);
    auto* banner = dynamic_cast<platform::BannerView*>(slot->subviews().front().get());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->frame().size, (platform::Size{slot->bounds().size.width, 50}));
}

TEST(BaseViewControllerAdsTests, AnInterstitialIsAskedForHalfASecondLaterEvenFromAClosedScreen)
{
    AdsStage stage({.interstitial = true, .time = 60});
    auto screen = std::make_shared<AdsScreen>();
    stage.fixture.setRoot(screen);
    screen->showInterstitialAfterAppearing();
    // The weak pointer watches the screen without keeping it alive. Once the local pointer is
    // reset and the root replaced, only the pending request can still hold it.
    std::weak_ptr<AdsScreen> closed = screen;
    screen.reset();
    stage.fixture.setRoot(std::make_shared<platform::ViewController>());

    stage.fixture.advance(499);
    EXPECT_FALSE(closed.expired()) << "the request holds the screen until it has run";
    EXPECT_EQ(stage.console.lines().size(), 0u);
    // The 499 ms before and this one make exactly 500, which pins the delay from both sides:
    // nothing printed at 499, the first line at 500.
    stage.fixture.advance(1);
    EXPECT_EQ(stage.console.lines().front().rfind("===> Current Time 1: ", 0), 0u);
    stage.settle();
    EXPECT_EQ(stage.console.count("Interstitial result show ad: true"), 0u) << "the screen it asked from is gone";
}

TEST(BaseViewControllerAdsTests, AScreenOnScreenShowsTheInterstitialAndPrintsTrue)
{
    AdsStage stage({.interstitial = true, .time = 60});
    auto screen = std::make_shared<AdsScreen>();
    stage.fixture.setRoot(screen);
    screen->showInterstitialAfterAppearing();
    stage.settle(1500);
    // The counterpart of the closed screen above: with the same configuration, the screen still
    // being the root is what lets the ad show.
    EXPECT_EQ(stage.console.count("Interstitial result show ad: true"), 1u);
    EXPECT_TRUE(stage.adOnScreen());
}

}  // namespace
