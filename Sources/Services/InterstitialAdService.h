#pragma once

#include <memory>
#include <string>

#include "Platform/Ads/FullScreenContentDelegate.h"
#include "Platform/Ads/InterstitialAd.h"
#include "Platform/Rx/DisposeBag.h"
#include "Platform/Rx/OneShot.h"
#include "Platform/UI/Screens/ViewController.h"
#include "Services/UserDefaultService.h"

// Owns the one loaded interstitial of the process: loads it (the primary ad unit, then the
// fallback one, both deployment settings "AdUnitInterstitial" and
// "AdUnitInterstitialFallback"), presents it from the screen that asks, records when the
// time-gated entry presented one (`interstitialLastTime`), and loads the next one when the
// previous one is gone. Pacing reads `interstital` of the current ads configuration at
// every decision. Every entry answers a one-shot result: true or false, or no value when
// it declined. Main thread only.
class InterstitialAdService final : public platform::FullScreenContentDelegate,
                                    public std::enable_shared_from_this<InterstitialAdService> {
public:
    [[nodiscard]] static InterstitialAdService& shared();

    // True when an interstitial is loaded (already or now), false when both units failed;
    // no value when interstitials are off.
    [[nodiscard]] platform::OneShot<bool> preloadInterstitial();
    // Presents one when more than `interstital.time` seconds passed since the stored time
    // of the last one (loading it first when needed) and stores the new time. True when
    // presented, false when none could be loaded; no value when off or too soon.
    [[nodiscard]] platform::OneShot<bool> showInterstitialIfTimeAllows(
        const std::shared_ptr<platform::ViewController>& screen);
    // As above without the time condition, and without storing the time.
    [[nodiscard]] platform::OneShot<bool> showInterstitial(const std::shared_ptr<platform::ViewController>& screen);

    void adWillPresentFullScreenContent(platform::FullScreenPresentingAd& ad) override;
    void adDidDismissFullScreenContent(platform::FullScreenPresentingAd& ad) override;
    void adDidFailToPresentFullScreenContent(platform::FullScreenPresentingAd& ad,
                                             const platform::AdError& error) override;

    std::shared_ptr<platform::InterstitialAd> interstitialAd;
    platform::DisposeBag disposeBag;
    UserDefaultService& userDefault;

    InterstitialAdService();

private:
    [[nodiscard]] platform::OneShot<bool> loadInterstitial(const std::string& adUnitId);
    void presentAndRecord(const std::weak_ptr<platform::ViewController>& screen);
    void present(const std::weak_ptr<platform::ViewController>& screen);
    using Presenter = void (InterstitialAdService::*)(const std::weak_ptr<platform::ViewController>&);
    // Presents the loaded ad with `presenter`, or loads one and presents it when it comes;
    // delivers to `resolver` whether one was presented.
    [[nodiscard]] platform::Disposable presentLoadedOrLoad(const std::weak_ptr<platform::ViewController>& screen,
                                                           platform::OneShotResolver<bool> resolver,
                                                           Presenter presenter);
    void adIsGone(platform::FullScreenPresentingAd& ad);
};
