#include <gtest/gtest.h>

#include <functional>

#include "App/Bases/BaseViewController.h"
#include "App/Views/Card/CardViewController.h"
#include "App/Views/Setting/SettingViewController.h"
#include "App/Views/TabZarvish/ZarvishViewController.h"
#include "Platform/Ads/BannerView.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Support/AccessibilityOutline.h"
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

std::vector<std::shared_ptr<platform::View>> bannersIn(const platform::View& slot)
{
    std::vector<std::shared_ptr<platform::View>> banners;
    for (const auto& child : slot.subviews()) {
        if (dynamic_cast<const platform::BannerView*>(child.get())) banners.push_back(child);
    }
    return banners;
}

std::size_t bannerImpressions()
{
    std::size_t count = 0;
    for (const auto& shown : platform::RecordingServices::shared().adsPresented) count += shown.format == "banner";
    return count;
}

// Every screen with a banner slot: each ads configuration value in a row leaves one
// banner view in the slot while banners are on and none while they are off, and each
// banner shown counts one impression.
TEST(BaseViewControllerAdsTests, EachSlotHoldsOneBannerThroughEveryConfigurationValue)
{
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<BaseViewController>()>>> screens = {
        {"pack screen", [] { return std::make_shared<ZarvishViewController>(); }},
        {"card screen", [] { return std::make_shared<CardViewController>(); }},
        {"settings screen", [] { return std::make_shared<SettingViewController>(); }},
    };
    for (const auto& [name, make] : screens) {
        SCOPED_TRACE(name);
        AdsStage stage;
        auto screen = make();
        stage.fixture.setRoot(std::make_shared<platform::NavigationController>(screen));
        stage.settle();
        const auto& slot = *screen->screenBannerContainer();
        const auto first = bannersIn(slot);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(stage.console.count("Banner Loaded: true"), 1u);
        EXPECT_EQ(bannerImpressions(), 1u);

        stage.setAds({});
        stage.setAds({.count = 7});
        stage.settle();
        EXPECT_EQ(bannersIn(slot), first) << "values that keep banners on keep the banner";
        EXPECT_EQ(bannerImpressions(), 1u);

        stage.setAds({.banner = false});
        stage.settle();
        EXPECT_TRUE(bannersIn(slot).empty()) << "banners off take the banner away";
        EXPECT_EQ(slot.frame().height(), 0);

        stage.setAds({});
        stage.setAds({});
        stage.settle();
        EXPECT_EQ(bannersIn(slot).size(), 1u);
        EXPECT_DOUBLE_EQ(slot.frame().height(), platform::scaled(50));
        EXPECT_EQ(bannerImpressions(), 2u) << "one more banner shown";
        EXPECT_EQ(stage.console.count("Banner Loaded: true"), 2u);
    }
}

TEST(BaseViewControllerAdsTests, ABannerLoadedAwayFromTheWindowCountsItsImpressionWhenItComesOn)
{
    AdsStage stage;
    auto screen = std::make_shared<AdsScreen>();
    stage.fixture.setRoot(screen);
    auto slot = screen->screenBannerContainer();
    screen->setupBanner(RemoteConfigManager::shared().currentAdsConfig());
    slot->removeFromSuperview();
    stage.settle();
    EXPECT_EQ(stage.console.count("Banner Loaded: true"), 1u);
    EXPECT_EQ(bannerImpressions(), 0u) << "nobody has seen it";
    screen->view()->addSubview(slot);
    EXPECT_EQ(bannerImpressions(), 1u);
    slot->removeFromSuperview();
    screen->view()->addSubview(slot);
    EXPECT_EQ(bannerImpressions(), 1u) << "coming back shows the same ad";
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

TEST(BaseViewControllerAdsTests, AScreenReaderHearsTheAdsCloseButtonByWhatItDoes)
{
    AdsStage stage({.interstitial = true, .time = 60});
    auto screen = std::make_shared<AdsScreen>();
    stage.fixture.setRoot(screen);
    screen->showInterstitialAfterAppearing();
    stage.settle(8000);
    ASSERT_TRUE(stage.adOnScreen());
    const auto lines = testing_support::outline(platform::AccessibilityTree::build(stage.fixture.window(), "Zarvish"));
    const auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count(R"(push button "Close ad" [enabled focusable)"), 1);
    EXPECT_EQ(count("✕"), 0) << testing::PrintToString(lines);
}

}  // namespace
