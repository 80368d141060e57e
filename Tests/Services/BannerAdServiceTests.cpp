#include <gtest/gtest.h>

#include "Platform/Ads/BannerView.h"
#include "Support/AdsStage.h"

namespace {

// Looks at direct children and keeps their order, so a later entry lies on top of an earlier one.
// The pointers are borrowed from the slot and are valid while it keeps those views.
std::vector<platform::BannerView*> bannersIn(const platform::View& slot)
{
    std::vector<platform::BannerView*> banners;
    for (const auto& child : slot.subviews()) {
        if (auto* banner = dynamic_cast<platform::BannerView*>(child.get())) banners.push_back(banner);
    }
    return banners;
}

// A slot across the top of the host screen, as the base screen lays it out.
std::shared_ptr<platform::View> addSlot(AdsStage& stage)
{
    auto slot = std::make_shared<platform::View>();
    stage.screen->view()->addSubview(slot);
    // The banner's expected frame starts at 0, 0 because it is relative to this slot, not to the
    // screen.
    slot->setFrame({0, 120, 393, 50});
    return slot;
}

TEST(BannerAdServiceTests, ABannerFillsTheTopOfItsSlotAndReportsOnce)
{
    AdsStage stage;
    auto slot = addSlot(stage);
    Outcome<bool> loaded;
    loaded.listen(BannerAdService::shared().loadBanner(stage.screen, slot));
    stage.settle();
    EXPECT_EQ(loaded.value, true);
    EXPECT_EQ(stage.console.take(), std::vector<std::string>{"✅ Banner loaded: house-banner"});
    const auto banners = bannersIn(*slot);
    ASSERT_EQ(banners.size(), 1u);
    const auto* banner = banners.front();
    EXPECT_EQ(banner->frame(), (platform::Rect{0, 0, 393, 50}));
    EXPECT_EQ(banner->backgroundColor(), platform::Color::clear()) << "the band beside the ad is the screen's";
    EXPECT_EQ(banner->accessibilityIdentifier(), "house-banner") << "the retry marker";
    EXPECT_EQ(banner->rootViewController(), stage.screen.get());
    ASSERT_TRUE(banner->creative().has_value());

    // A tap counts a click and opens the creative's address outside.
    stage.fixture.tap(*banner);
    EXPECT_EQ(platform::RecordingServices::shared().openedUrls,
              std::vector<std::string>{banner->creative()->clickThrough});
    const auto events = platform::AnalyticsClient::readLog();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "ad_impression");
    EXPECT_EQ(events[1].name, "ad_click");
    EXPECT_EQ(events[1].parameters.at("ad_unit"), "house-banner");
}

TEST(BannerAdServiceTests, WithBannersOffNothingIsBuiltOrPrinted)
{
    AdsStage stage({.banner = false});
    auto slot = addSlot(stage);
    Outcome<bool> loaded;
    loaded.listen(BannerAdService::shared().loadBanner(stage.screen, slot));
    // Read before `settle`: with banners switched off the answer needs no queued work. Settling
    // afterwards makes sure nothing turns up late.
    EXPECT_EQ(loaded.value, false) << "at once";
    stage.settle();
    EXPECT_TRUE(slot->subviews().empty());
    EXPECT_TRUE(stage.console.take().empty());
}

TEST(BannerAdServiceTests, AFailedLoadIsRetriedOnceInTheSameSlot)
{
    AdsStage stage({}, {{"AdUnitBanner", "no-such-banner"}});
    auto slot = addSlot(stage);
    Outcome<bool> loaded;
    loaded.listen(BannerAdService::shared().loadBanner(stage.screen, slot));
    stage.settle();
    EXPECT_EQ(loaded.value, false);
    const std::string line =
        "❌ Failed to load banner: no fill: the house catalogue has no banner ad for no-such-banner";
    EXPECT_EQ(stage.console.take(), (std::vector<std::string>{line, line}));
    const auto banners = bannersIn(*slot);
    ASSERT_EQ(banners.size(), 1u) << "the retry's banner takes the failed one's place";
    EXPECT_EQ(banners[0]->accessibilityIdentifier(), "") << "the retry carries no marker";
    EXPECT_EQ(banners[0]->adUnitID(), "no-such-banner");
}

TEST(BannerAdServiceTests, TheLatestCallerHearsTheFirstBannerThatReports)
{
    AdsStage stage;
    auto first = addSlot(stage);
    auto second = addSlot(stage);
    // Both requests start before anything settles, so they overlap within the shared service.
    Outcome<bool> earlier, later;
    earlier.listen(BannerAdService::shared().loadBanner(stage.screen, first));
    later.listen(BannerAdService::shared().loadBanner(stage.screen, second));
    stage.settle();
    // The second call takes over as the listener. Both banners are still built and stay in their
    // own slots, so just the earlier caller's answer is lost.
    EXPECT_FALSE(earlier.done) << "the earlier caller gets no outcome";
    EXPECT_EQ(later.value, true);
    EXPECT_EQ(bannersIn(*first).size(), 1u);
    EXPECT_EQ(bannersIn(*second).size(), 1u);
}

TEST(BannerAdServiceTests, ABannerWithoutAUnitIsLoggedAsUnknown)
{
    AdsStage stage;
    // Built without a unit and handed straight to the service's callback, bypassing `loadBanner`,
    // so the log line has to use its fallback name.
    platform::BannerView banner;
    BannerAdService::shared().bannerViewDidReceiveAd(banner);
    EXPECT_EQ(stage.console.take(), std::vector<std::string>{"✅ Banner loaded: unknown"});
}

}  // namespace
