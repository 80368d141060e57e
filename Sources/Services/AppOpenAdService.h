#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "Platform/Ads/AppOpenAd.h"
#include "Platform/Ads/FullScreenContentDelegate.h"
#include "Platform/Rx/DisposeBag.h"
#include "Platform/Rx/OneShot.h"
#include "Services/AppOpenAdServiceDelegate.h"

// The loaded ad, or why there is none.
using AppOpenAdResult = std::variant<std::shared_ptr<platform::AppOpenAd>, platform::AdError>;

// Keeps at most one loaded app-open ad (unit: the deployment setting "AdUnitAppOpen"),
// usable for `timeoutInterval` seconds after it loaded, presents it on request and loads
// a fresh one when needed; while the countdown splash is the front screen it lets the
// splash hand over to the home once the ad question is settled. Main thread only; the
// loads run asynchronously and their results come back on the main queue.
class AppOpenAdService final : public platform::FullScreenContentDelegate,
                               public std::enable_shared_from_this<AppOpenAdService> {
public:
    static constexpr const char* kErrorDomain = "OpenAdService";

    [[nodiscard]] static AppOpenAdService& shared();

    // The loaded ad or the load's error. Refused at once (domain "OpenAdService", code -1,
    // "Ad is already loading or available") while a load runs or a fresh ad waits.
    [[nodiscard]] platform::OneShot<AppOpenAdResult> preloadAppOpenAd();
    // Preloads and prints the outcome ("Preload App Open: ...").
    void loadAppOpenAd();
    // Presents a fresh ad, or loads one and presents it when it arrives. True when an ad
    // was presented.
    [[nodiscard]] platform::OneShot<bool> showAppOpenAdIfReady();
    // Lets the delegate (if any, then no longer) hand over to the home.
    void handOverToHome();

    // A fresh ad: loaded less than `timeoutInterval` seconds ago.
    [[nodiscard]] bool isAdFresh() const;

    void adWillPresentFullScreenContent(platform::FullScreenPresentingAd& ad) override;
    void adDidDismissFullScreenContent(platform::FullScreenPresentingAd& ad) override;
    void adDidFailToPresentFullScreenContent(platform::FullScreenPresentingAd& ad,
                                             const platform::AdError& error) override;

    double timeoutInterval = 14400;
    std::shared_ptr<platform::AppOpenAd> appOpenAd;
    std::weak_ptr<AppOpenAdServiceDelegate> appOpenAdServiceDelegate;
    bool isLoadingAd = false;
    bool isShowingAd = false;
    // Wall-clock milliseconds since 1970 of the moment `appOpenAd` finished loading.
    std::optional<std::int64_t> loadTime;
    platform::DisposeBag disposeBag;

private:
    void adIsGone(const std::string& line);
};
