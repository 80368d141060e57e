/*
 * Loads, presents and replaces the single interstitial kept in interstitialAd. Both show methods
 * check the configuration, then share presentLoadedOrLoad, which uses the held ad or runs
 * preloadInterstitial, trying the primary unit and then the fallback. The time-gated path also
 * writes the presentation time that its next check reads. Once an ad is dismissed or fails to
 * present, the delegate callbacks drop it and start a new preload. A result that completes with no
 * value means the request was declined or the service had gone, which differs from a delivered
 * false.
 */
#include "Services/InterstitialAdService.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Services/RemoteConfigManager.h"

using platform::Disposable;
using platform::OneShot;
using platform::OneShotResolver;

namespace {
std::string primaryUnit()
{
    return platform::DeploymentSettings::string("AdUnitInterstitial", "");
}
std::string fallbackUnit()
{
    return platform::DeploymentSettings::string("AdUnitInterstitialFallback", "");
}

// Ends every subscription a producer started, however many steps it took.
struct Steps {
    std::vector<Disposable> subscriptions;
    void dispose()
    {
        for (auto& subscription : subscriptions) subscription.dispose();
    }
};

Disposable endingAll(const std::shared_ptr<Steps>& steps)
{
    // The lambda shares the list rather than copying it, so a fallback subscription added later is
    // ended as well.
    return Disposable([steps] { steps->dispose(); });
}
}  // namespace

InterstitialAdService& InterstitialAdService::shared()
{
    return platform::SharedInstances::get<InterstitialAdService>(
        [] { return std::make_shared<InterstitialAdService>(); });
}

// userDefault is a reference, so the shared UserDefaultService must outlive this object.
InterstitialAdService::InterstitialAdService() : userDefault(UserDefaultService::shared()) {}

OneShot<bool> InterstitialAdService::loadInterstitial(const std::string& adUnitId)
{
    return OneShot<bool>::create([weak = weak_from_this(), adUnitId](OneShotResolver<bool> resolver) {
        // With the service gone there is nowhere to store an ad, so the load is not started.
        if (weak.expired()) {
            resolver.complete();
            return Disposable();
        }
        platform::InterstitialAd::load(
            adUnitId, platform::AdRequest{},
            [weak, resolver](std::shared_ptr<platform::InterstitialAd> ad, std::optional<platform::AdError> error) {
                auto self = weak.lock();
                if (!self) {
                    resolver.complete();
                    return;
                }
                if (error) {
                    platform::Console::print("Failed to load interstitial ad with error: " +
                                             error->localizedDescription);
                    resolver.deliver(false);
                    return;
                }
                self->interstitialAd = std::move(ad);
                // The ad is stored and its delegate set before true is delivered, because the
                // subscriber may present it straight from interstitialAd.
                self->interstitialAd->fullScreenContentDelegate = weak;
                platform::Console::print("InterstitialAd ad loaded.");
                resolver.deliver(true);
            });
        return Disposable();
    });
}

OneShot<bool> InterstitialAdService::preloadInterstitial()
{
    return OneShot<bool>::create([weak = weak_from_this()](OneShotResolver<bool> resolver) {
        auto self = weak.lock();
        // Switched off completes with no value, so callers can tell it from false, which means
        // that loading failed.
        if (!self || !RemoteConfigManager::shared().currentAdsConfig().interstital.enable) {
            resolver.complete();
            return Disposable();
        }
        // A held ad answers at once and no load starts, so adIsGone has to clear it before asking
        // for the next.
        if (self->interstitialAd) {
            resolver.deliver(true);
            return Disposable();
        }
        // Shared with the callback below, which adds the fallback subscription after this function
        // has returned.
        auto steps = std::make_shared<Steps>();
        steps->subscriptions.push_back(
            self->loadInterstitial(primaryUnit())
                .subscribe(
                    [weak, resolver, steps](const bool& loaded) {
                        auto service = weak.lock();
                        // If the primary load fails, the flow goes on to the fallback. If the
                        // service has gone by then, no further load is started and the result
                        // completes empty.
                        if (loaded || !service) {
                            if (loaded) resolver.deliver(true);
                            resolver.complete();
                            return;
                        }
                        steps->subscriptions.push_back(
                            service->loadInterstitial(fallbackUnit())
                                .subscribe([resolver](const bool& second) { resolver.deliver(second); },
                                           [resolver] { resolver.complete(); }));
                    },
                    [resolver] { resolver.complete(); }));
        return endingAll(steps);
    });
}

void InterstitialAdService::present(const std::weak_ptr<platform::ViewController>& screen)
{
    if (!interstitialAd) return;
    // The screen is held only for the call; if it has already gone, nothing is presented.
    if (auto presenting = screen.lock()) interstitialAd->present(presenting.get());
}

void InterstitialAdService::presentAndRecord(const std::weak_ptr<platform::ViewController>& screen)
{
    present(screen);
    AdsModel model = userDefault.adsConfig().value();
    // The time is taken here rather than when the request was made, so loading time does not count
    // towards the interval. It is in whole seconds, the unit the check in
    // showInterstitialIfTimeAllows uses.
    model.interstitialLastTime = platform::Clock::current().wallSeconds();
    userDefault.adsConfig().setValue(model);
}

OneShot<bool> InterstitialAdService::showInterstitialIfTimeAllows(
    const std::shared_ptr<platform::ViewController>& screen)
{
    const std::weak_ptr<platform::ViewController> weakScreen = screen;
    // The clock, configuration and stored time are read inside the lambda, so the decision uses
    // their values at the moment it runs.
    return OneShot<bool>::create([weak = weak_from_this(), weakScreen](OneShotResolver<bool> resolver) {
        const std::int64_t now = platform::Clock::current().wallSeconds();
        const auto config = RemoteConfigManager::shared().currentAdsConfig();
        const std::int64_t last = UserDefaultService::shared().adsConfig().value().interstitialLastTime;
        const std::string times = std::to_string(now) + " - Last Time: " + std::to_string(last);
        platform::Console::print("===> Current Time 1: " + times);
        auto self = weak.lock();
        // The comparison is strict: with a time of 30 and a last time of 1000, 1030 is declined
        // and 1031 passes. A last time of 0, when none has been presented, gives a difference as
        // large as the clock itself.
        if (!self || !config.interstital.enable || !(now - last > config.interstital.time)) {
            resolver.complete();
            return Disposable();
        }
        platform::Console::print("===> Current Time 2: " + times);
        // Passing presentAndRecord makes the time be stored on both paths, whether the ad was held
        // or had to be loaded.
        return self->presentLoadedOrLoad(weakScreen, resolver, &InterstitialAdService::presentAndRecord);
    });
}

OneShot<bool> InterstitialAdService::showInterstitial(const std::shared_ptr<platform::ViewController>& screen)
{
    const std::weak_ptr<platform::ViewController> weakScreen = screen;
    return OneShot<bool>::create([weak = weak_from_this(), weakScreen](OneShotResolver<bool> resolver) {
        auto self = weak.lock();
        if (!self || !RemoteConfigManager::shared().currentAdsConfig().interstital.enable) {
            resolver.complete();
            return Disposable();
        }
        // Plain present leaves the stored time alone, so an ad shown this way does not delay the
        // next time-gated one.
        return self->presentLoadedOrLoad(weakScreen, resolver, &InterstitialAdService::present);
    });
}

// The presenter is a member function pointer, so both show methods share this flow and differ only
// in whether the time is recorded. Callers check the configuration first.
Disposable InterstitialAdService::presentLoadedOrLoad(const std::weak_ptr<platform::ViewController>& screen,
                                                      OneShotResolver<bool> resolver, Presenter presenter)
{
    if (interstitialAd) {
        (this->*presenter)(screen);
        resolver.deliver(true);
        return Disposable();
    }
    auto steps = std::make_shared<Steps>();
    steps->subscriptions.push_back(preloadInterstitial().subscribe(
        [weak = weak_from_this(), screen, resolver, presenter](const bool& loaded) {
            auto service = weak.lock();
            // The loaded flag carries no ad; loadInterstitial has already put it in
            // interstitialAd, where the presenter looks for it.
            if (loaded && service) {
                ((*service).*presenter)(screen);
                resolver.deliver(true);
            } else {
                resolver.deliver(false);
            }
        },
        [resolver] { resolver.complete(); }));
    return endingAll(steps);
}

void InterstitialAdService::adWillPresentFullScreenContent(platform::FullScreenPresentingAd& /*ad*/)
{
    platform::Console::print("Interstitial Ad will present full screen content.");
}

void InterstitialAdService::adDidFailToPresentFullScreenContent(platform::FullScreenPresentingAd& ad,
                                                                const platform::AdError& /*error*/)
{
    platform::Console::print("Interstitial Ad did fail to present full screen content.");
    // A failed presentation is handled like a dismissal: the ad is given up and another is
    // requested.
    adIsGone(ad);
}

void InterstitialAdService::adDidDismissFullScreenContent(platform::FullScreenPresentingAd& ad)
{
    platform::Console::print("Interstitial Ad did dismiss full screen content.");
    adIsGone(ad);
}

// The ad is dropped before the preload, because preloadInterstitial answers true without loading
// while one is held.
void InterstitialAdService::adIsGone(platform::FullScreenPresentingAd& ad)
{
    // Only the ad that went: a newer one loaded meanwhile stays.
    if (interstitialAd.get() == &ad) interstitialAd.reset();
    // The result is ignored since loadInterstitial stores the ad itself; the dispose bag keeps the
    // subscription. If a newer ad is still held, this ends at once without a load.
    preloadInterstitial().subscribe([](const bool&) {}).disposed(disposeBag);
}
