#include "App/Views/TabZarvish/ZarvishViewController.h"

#include "Platform/Desktop/StoreReview.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Core/Application.h"
#include "Services/RemoteConfigManager.h"

ZarvishViewController::ZarvishViewController() : PackSelectionViewController("zarvish_pack", "Zarvish", true) {}

void ZarvishViewController::viewDidAppear(bool animated)
{
    PackSelectionViewController::viewDidAppear(animated);
    if (isCanShowInter) {
        showInterstitialAfterAppearing();
    } else {
        isCanShowInter = true;
        // Zero means no time is stored; an existing time is kept, so a new launch does not restart
        // the gate.
        if (userDefaults.adsConfig().value().interstitialLastTime == 0) {
            userDefaults.adsConfig().setValue(AdsModel{platform::Clock::current().wallSeconds()});
        }
    }
    requestReviewIfFirstShow();
}

void ZarvishViewController::requestReviewIfFirstShow()
{
    if (!userDefaults.isFirstShowPopUp().value()) return;
    // Returning here leaves the flag true, so a later appearance can still ask once the
    // configuration turns the prompt on.
    if (!RemoteConfigManager::shared().currentRatingConfig().home.enable) return;
    const auto scenes = platform::Application::shared().connectedScenes();
    if (!scenes.empty() && scenes.front()) platform::StoreReview::shared().requestReview(*scenes.front());
    userDefaults.isFirstShowPopUp().setValue(false);
}
