#pragma once

#include <memory>
#include <optional>

#include "Platform/Ads/AdError.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Screens/ViewController.h"
#include "Services/AppOpenAdServiceDelegate.h"

// The countdown splash, the first screen when the deployment setting "FirstScreen" is
// "splash": it counts down from 5 ("App is done loading in: 5" ... "Done."), gathers ad
// consent, starts the ads SDK once ads may be requested (and preloads an app-open ad),
// and hands over to the home: through the app-open service once the ad question is
// settled, or itself when the consent answer arrives after the countdown ended. When the
// answer arrives before the countdown ends and no app-open event follows, it hands over
// as the countdown ends.
class SplashViewController final : public platform::ViewController, public AppOpenAdServiceDelegate {
public:
    ~SplashViewController() override;

    [[nodiscard]] std::string typeName() const override { return "SplashViewController"; }

    // Presents a new home and makes it the window's root screen (in a navigation container
    // with its bar hidden, so that the home can push its games).
    void handOverToHome() override;

    // Counts down one second.
    void decrementCounter();

    std::int64_t secondsRemaining = 5;
    platform::TaskId countdownTimer = 0;
    bool isMobileAdsStartCalled = false;
    std::weak_ptr<platform::Label> splashScreenLabel;

protected:
    void viewDidLoad() override;

private:
    void startMobileAds();
    void consentCompleted(const std::optional<platform::AdError>& error);
    // The splash's own hand-over: the service lets go of it first.
    void handOverItself();

    std::shared_ptr<platform::Label> label_;
    bool consentCompleted_ = false;
    bool handedOver_ = false;
};
