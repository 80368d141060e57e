#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Ads/BannerView.h"
#include "Platform/Ads/BannerViewDelegate.h"
#include "Platform/Rx/DisposeBag.h"
#include "Platform/Rx/OneShot.h"
#include "Platform/UI/Screens/ViewController.h"

// Puts standard banners (unit: the deployment setting "AdUnitBanner") into the banner
// slots of the screens: builds the banner view, places it at the top of the slot across
// its width, 50 points high, loads it, retries once with the same unit when the first
// load fails (the retry's banner replaces the failed one in its slot), and reports the
// outcome of the latest `loadBanner` once. Main thread only.
class BannerAdService final : public platform::BannerViewDelegate,
                              public std::enable_shared_from_this<BannerAdService> {
public:
    static constexpr double kBannerHeight = 50;

    [[nodiscard]] static BannerAdService& shared();

    // True when a banner was received, false when banners are off or loading failed
    // twice. An earlier caller still waiting gets no outcome. The screen and the slot are
    // observed through the banner, which the slot owns.
    [[nodiscard]] platform::OneShot<bool> loadBanner(const std::shared_ptr<platform::ViewController>& screen,
                                                     const std::shared_ptr<platform::View>& slot);

    void bannerViewDidReceiveAd(platform::BannerView& bannerView) override;
    void bannerViewDidFailToReceiveAd(platform::BannerView& bannerView, const platform::AdError& error) override;

    // The banner most recently built.
    std::shared_ptr<platform::BannerView> bannerView;
    platform::DisposeBag disposeBag;
    std::optional<platform::OneShotResolver<bool>> adLoadObserver;

private:
    void createBanner(const std::string& adUnitId, const std::shared_ptr<platform::ViewController>& screen,
                      const std::shared_ptr<platform::View>& slot, std::optional<std::string> marker);
    void finish(bool received);
};
