/*
 * Runs the life of one app-open ad: load, hold while fresh, present, drop, load again. The two
 * flags and loadTime steer it: isLoadingAd blocks a second load, isShowingAd blocks a second
 * presentation, and loadTime ages the held ad. A show request either presents the held ad or hands
 * over to the home and presents once a load succeeds. When the ad is dismissed or fails to
 * present, the delegate callbacks go through adIsGone, which clears the state before it starts the
 * next load.
 */
#include "Services/AppOpenAdService.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/SharedInstances.h"

using platform::Disposable;
using platform::OneShot;
using platform::OneShotResolver;

namespace {
std::string appOpenUnit()
{
    return platform::DeploymentSettings::string("AdUnitAppOpen", "");
}

const platform::AdError& errorOf(const AppOpenAdResult& result)
{
    // Callers must first check that the result holds an error, because std::get throws on the
    // other alternative.
    return std::get<platform::AdError>(result);
}
}  // namespace

AppOpenAdService& AppOpenAdService::shared()
{
    return platform::SharedInstances::get<AppOpenAdService>([] { return std::make_shared<AppOpenAdService>(); });
}

bool AppOpenAdService::isAdFresh() const
{
    // Both are tested because adIsGone clears the ad but leaves loadTime set.
    if (!appOpenAd || !loadTime) return false;
    // Milliseconds become seconds before the comparison. With 14400, an ad loaded 14399.9 seconds
    // ago is fresh and one loaded exactly 14400 seconds ago is not.
    const double elapsed = static_cast<double>(platform::Clock::current().wallMilliseconds() - *loadTime) / 1000.0;
    return elapsed < timeoutInterval;
}

OneShot<AppOpenAdResult> AppOpenAdService::preloadAppOpenAd()
{
    // The weak capture keeps a pending result from holding the service alive; if the service has
    // gone, the result completes with no value.
    return OneShot<AppOpenAdResult>::create([weak = weak_from_this()](OneShotResolver<AppOpenAdResult> resolver) {
        auto self = weak.lock();
        if (!self) {
            resolver.complete();
            return Disposable();
        }
        if (self->isLoadingAd || self->isAdFresh()) {
            resolver.deliver(platform::AdError{kErrorDomain, -1, "Ad is already loading or available"});
            return Disposable();
        }
        // Set before the load starts, so that a second request is refused until the callback
        // clears it.
        self->isLoadingAd = true;
        platform::Console::print("Start preloading app open ad.");
        platform::AppOpenAd::load(
            appOpenUnit(), platform::AdRequest{},
            [weak, resolver](std::shared_ptr<platform::AppOpenAd> ad, std::optional<platform::AdError> error) {
                auto service = weak.lock();
                if (!service) {
                    resolver.complete();
                    return;
                }
                // Cleared ahead of the error branch, so that a failed load also leaves the way
                // open for another one.
                service->isLoadingAd = false;
                if (error) {
                    // An expired ad may still be held here, since a load is allowed once the old
                    // ad is no longer fresh.
                    service->appOpenAd.reset();
                    service->loadTime.reset();
                    platform::Console::print("App open ad failed to preload with error: " +
                                             error->localizedDescription);
                    resolver.deliver(*error);
                    return;
                }
                service->appOpenAd = ad;
                // The delegate and loadTime are set before delivery, because a subscriber may
                // present the ad as soon as it receives it.
                service->appOpenAd->fullScreenContentDelegate = weak;
                service->loadTime = platform::Clock::current().wallMilliseconds();
                resolver.deliver(std::move(ad));
            });
        return Disposable();
    });
}

void AppOpenAdService::loadAppOpenAd()
{
    preloadAppOpenAd()
        .subscribe([](const AppOpenAdResult& result) {
            // A refusal because of a running load or a fresh ad arrives as an error too, so it is
            // printed as a failed preload.
            if (std::holds_alternative<platform::AdError>(result)) {
                platform::Console::print("Preload App Open: Failed to preload ad: " +
                                         errorOf(result).localizedDescription);
            } else {
                platform::Console::print("Preload App Open: successfully.");
            }
        })
        .disposed(disposeBag);
}

OneShot<bool> AppOpenAdService::showAppOpenAdIfReady()
{
    return OneShot<bool>::create([weak = weak_from_this()](OneShotResolver<bool> resolver) {
        auto self = weak.lock();
        if (!self || self->isShowingAd) {
            resolver.deliver(false);
            return Disposable();
        }
        if (self->isAdFresh()) {
            platform::Console::print("App open ad will be displayed.");
            // Raised before present, so that a callback arriving during that call can lower it
            // without being overwritten.
            self->isShowingAd = true;
            self->appOpenAd->present();
            resolver.deliver(true);
            return Disposable();
        }
        platform::Console::print("App open ad is not ready yet.");
        // The home is shown before the load begins and does not wait for its outcome. If a load is
        // already running, the preload below is refused and this request delivers false.
        self->handOverToHome();
        self->preloadAppOpenAd()
            .subscribe([weak, resolver](const AppOpenAdResult& result) {
                auto service = weak.lock();
                // The inner check comes first, so errorOf is reached only when the service is
                // alive and the result really is an error.
                if (std::holds_alternative<platform::AdError>(result) || !service) {
                    if (!service) {
                        resolver.deliver(false);
                        return;
                    }
                    platform::Console::print("Failed to preload ad: " + errorOf(result).localizedDescription);
                    resolver.deliver(false);
                    return;
                }
                platform::Console::print("Ad preloaded successfully.");
                service->isShowingAd = true;
                std::get<std::shared_ptr<platform::AppOpenAd>>(result)->present();
                resolver.deliver(true);
            })
            .disposed(self->disposeBag);
        return Disposable();
    });
}

void AppOpenAdService::handOverToHome()
{
    auto delegate = appOpenAdServiceDelegate.lock();
    // Cleared before the call, so a nested or later handover finds no delegate. The local shared
    // pointer keeps the screen alive meanwhile.
    appOpenAdServiceDelegate.reset();
    if (delegate) delegate->handOverToHome();
}

void AppOpenAdService::adWillPresentFullScreenContent(platform::FullScreenPresentingAd& /*ad*/)
{
    platform::Console::print("App open ad will be presented.");
}

void AppOpenAdService::adDidDismissFullScreenContent(platform::FullScreenPresentingAd& /*ad*/)
{
    adIsGone("App open ad was dismissed.");
}

void AppOpenAdService::adDidFailToPresentFullScreenContent(platform::FullScreenPresentingAd& /*ad*/,
                                                           const platform::AdError& error)
{
    adIsGone("App open ad failed to present with error: " + error.localizedDescription);
}

void AppOpenAdService::adIsGone(const std::string& line)
{
    // The ad must be dropped before loadAppOpenAd below, or a still fresh one would make the
    // preload refuse.
    appOpenAd.reset();
    isShowingAd = false;
    platform::Console::print(line);
    handOverToHome();
    loadAppOpenAd();
}
