/*
 * Checks that an ad can be shown, puts its screen over the front-most one and passes the outcome
 * to the delegate. presentFrom makes its refusals first, then marks the ad as used, tells the
 * delegate, presents, and reports the impression last. Failures are posted to the main queue, so
 * the delegate hears of them after the call.
 */
#include "Platform/Ads/FullScreenPresentingAd.h"

#include "Platform/Ads/FullScreenAdViewController.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/View.h"

namespace platform {

void FullScreenPresentingAd::presentFrom(ViewController* screen)
{
    if (presented_) {
        fail(AdError::make(AdErrorCode::AdAlreadyUsed, "this ad was presented already; load a new one"));
        return;
    }
    if (FullScreenAdViewController::isAdOnScreen()) {
        fail(AdError::make(AdErrorCode::AnotherAdOnScreen, "another full-screen ad is on screen"));
        return;
    }
    // The given screen is only checked for being in a window; the ad itself goes on the front-most
    // screen.
    if (screen && (!screen->viewIfLoaded() || !screen->viewIfLoaded()->window())) {
        fail(AdError::make(AdErrorCode::NoPresentingScreen, "the screen to present from is not on screen"));
        return;
    }
    ViewController* host = FullScreenAdViewController::frontMostScreen();
    if (!host) {
        fail(AdError::make(AdErrorCode::NoPresentingScreen, "there is no window to present the ad in"));
        return;
    }
    // Set before the delegate runs, so a second call made from inside it is refused.
    presented_ = true;
    // The close handler holds this pointer, so the ad outlives a caller that drops it while its
    // screen is up.
    auto self = shared_from_this();
    if (auto delegate = fullScreenContentDelegate.lock()) delegate->adWillPresentFullScreenContent(*this);

    auto adScreen = std::make_shared<FullScreenAdViewController>(creative_);
    // Weak, because the screen owns onClose and a strong pointer in it would keep the screen alive
    // for good.
    const std::weak_ptr<FullScreenAdViewController> weakScreen = adScreen;
    adScreen->onClose = [self, weakScreen] {
        auto shown = weakScreen.lock();
        if (!shown) return;
        shown->dismiss(Animated::Yes, [self] {
            if (auto delegate = self->fullScreenContentDelegate.lock()) delegate->adDidDismissFullScreenContent(*self);
        });
    };
    // The front-most screen may have gone while the delegate ran.
    host = FullScreenAdViewController::frontMostScreen();
    if (host) host->present(adScreen, Animated::Yes);
    // The host's own presentedViewController tells whether the screen came up; only then is an
    // impression counted.
    if (!host || host->presentedViewController() != adScreen.get()) {
        fail(AdError::make(AdErrorCode::NoPresentingScreen, "the ad screen could not be presented"));
        return;
    }
    MobileAds::shared().reportImpression(creative_);
}

void FullScreenPresentingAd::fail(AdError error)
{
    MainQueue::main().post([self = shared_from_this(), error = std::move(error)] {
        if (auto delegate = self->fullScreenContentDelegate.lock()) {
            delegate->adDidFailToPresentFullScreenContent(*self, error);
        }
    });
}

}  // namespace platform
