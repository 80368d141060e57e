/*
 * Two independent events drive this screen: the end of the countdown and the consent answer.
 * Whichever comes second calls the splash's own hand-over, which goes ahead only while the
 * app-open service still has this splash as its delegate. The service can call the same final step
 * through the delegate interface, and a flag keeps the home from being presented twice. Starting
 * the ads SDK is a separate path, taken as soon as ads may be requested, and it does not wait for
 * the countdown.
 */
#include "App/SplashViewController.h"

#include "App/Views/TabBarViewController.h"
#include "Platform/Ads/ConsentInformation.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/AppOpenAdService.h"
#include "Services/MobileAdsConsentManager.h"

using platform::Constraint;
using platform::scaled;

namespace {
constexpr platform::Milliseconds kCountdownInterval = 1000;
constexpr const char* kCountdownText = "App is done loading in: ";
}  // namespace

SplashViewController::~SplashViewController()
{
    // The repeating task holds only a weak reference, so a late tick would do nothing, but it
    // would stay scheduled if the splash ended before the countdown did.
    platform::MainQueue::main().cancel(countdownTimer);
}

void SplashViewController::viewDidLoad()
{
    const auto& root = view();
    auto background = std::make_shared<platform::ImageView>();
    background->setImageNamed("image_bg");
    background->setContentMode(platform::ContentMode::ScaleAspectFill);
    background->setClipsToBounds(true);
    auto logo = std::make_shared<platform::ImageView>();
    logo->setImageNamed("image_splash");
    logo->setContentMode(platform::ContentMode::ScaleAspectFit);
    label_ = std::make_shared<platform::Label>();
    label_->setFont(platform::Font::system(20, platform::FontWeight::Semibold));
    label_->setTextColor(platform::Color::hex(0xFFFFFF));
    label_->setTextAlignment(platform::TextAlignment::Center);
    label_->setAccessibilityIdentifier("splashScreenLabel");
    splashScreenLabel = label_;
    root->addSubview(background);
    root->addSubview(logo);
    root->addSubview(label_);
    Constraint::activate({
        background->topAnchor().equalTo(root->topAnchor()),
        background->bottomAnchor().equalTo(root->bottomAnchor()),
        background->leadingAnchor().equalTo(root->leadingAnchor()),
        background->trailingAnchor().equalTo(root->trailingAnchor()),
        logo->centerXAnchor().equalTo(root->centerXAnchor()),
        logo->centerYAnchor().equalTo(root->centerYAnchor()),
        logo->widthAnchor().equalToConstant(scaled(249)),
        logo->heightAnchor().equalToConstant(scaled(73)),
        label_->topAnchor().equalTo(logo->bottomAnchor(), scaled(92)),
        label_->centerXAnchor().equalTo(root->centerXAnchor()),
    });

    // Needs the splash to be owned by a shared_ptr already, which is why this cannot move to a
    // constructor.
    const auto self = std::static_pointer_cast<SplashViewController>(shared_from_this());
    const std::weak_ptr<SplashViewController> weak = self;
    // The aliasing constructor shares ownership with `self` but points at the delegate base, so
    // the delegate reference expires together with the splash.
    AppOpenAdService::shared().appOpenAdServiceDelegate = std::shared_ptr<AppOpenAdServiceDelegate>(self, this);

    label_->setText(kCountdownText + std::to_string(secondsRemaining));
    // Each tick subtracts before it writes: the label starts at 5, the first four ticks show 4 to
    // 1, and the fifth shows "Done.".
    countdownTimer = platform::MainQueue::main().postRepeating(kCountdownInterval, [weak] {
        if (auto splash = weak.lock()) splash->decrementCounter();
    });

    MobileAdsConsentManager::shared().requestConsent(self, [weak](std::optional<platform::AdError> error) {
        if (auto splash = weak.lock()) splash->consentCompleted(error);
    });
    // Ads may already be allowed before this answer arrives, so the start is also tried here; the
    // callback may try it again.
    if (platform::ConsentInformation::shared().canRequestAds()) startMobileAds();
}

void SplashViewController::decrementCounter()
{
    secondsRemaining -= 1;
    if (secondsRemaining >= 1) {
        if (auto label = splashScreenLabel.lock()) label->setText(kCountdownText + std::to_string(secondsRemaining));
        return;
    }
    if (auto label = splashScreenLabel.lock()) label->setText("Done.");
    platform::MainQueue::main().cancel(countdownTimer);
    countdownTimer = 0;
    // The answer came while the countdown ran and the app-open service has not handed
    // over: nothing else would, so the splash goes on to the home now.
    if (consentCompleted_) handOverItself();
}

void SplashViewController::consentCompleted(const std::optional<platform::AdError>& error)
{
    // Set on failure too: an error is printed but counts as an answer, so it does not hold the
    // splash back.
    consentCompleted_ = true;
    if (error) platform::Console::print("Error: " + error->localizedDescription);
    if (platform::ConsentInformation::shared().canRequestAds()) startMobileAds();
    // With the countdown over, no later tick would hand over. An answer after 2 seconds waits for
    // the fifth tick, while one after 7 seconds hands over here.
    if (secondsRemaining < 1) handOverItself();
}

void SplashViewController::startMobileAds()
{
    const std::weak_ptr<SplashViewController> weak = std::static_pointer_cast<SplashViewController>(shared_from_this());
    platform::MainQueue::main().post([weak] {
        auto splash = weak.lock();
        // Tested inside the posted task, so when two calls are queued before either has run, the
        // second still finds the flag set and the SDK starts once.
        if (!splash || splash->isMobileAdsStartCalled) return;
        splash->isMobileAdsStartCalled = true;
        platform::MobileAds::shared().start();
        // The preload is queued one turn after the start call, not made in the same turn.
        platform::MainQueue::main().post([] { AppOpenAdService::shared().loadAppOpenAd(); });
    });
}

void SplashViewController::handOverItself()
{
    auto& service = AppOpenAdService::shared();
    // Once the service has let go of the splash, the hand-over is its own.
    if (service.appOpenAdServiceDelegate.lock().get() != this) return;
    // Released before the hand-over, so a second call stops at the check above and the service no
    // longer reaches this splash through its delegate.
    service.appOpenAdServiceDelegate.reset();
    handOverToHome();
}

void SplashViewController::handOverToHome()
{
    // Both the service and the splash itself can get here; the first call wins.
    if (handedOver_) return;
    handedOver_ = true;
    auto home = std::make_shared<TabBarViewController>();
    const std::weak_ptr<SplashViewController> weak = std::static_pointer_cast<SplashViewController>(shared_from_this());
    // The home is presented over the splash first, then dismissed without animation, and only then
    // wrapped in a navigation container as the root. The closures hold `home` strongly to keep it
    // alive between these steps.
    present(home, platform::Animated::Yes, [weak, home] {
        auto splash = weak.lock();
        if (!splash) return;
        splash->dismiss(platform::Animated::No, [home] {
            for (auto* window : platform::Window::windows()) {
                if (!window->isKeyWindow()) continue;
                auto navigation = std::make_shared<platform::NavigationController>(home);
                navigation->setNavigationBarHidden(true, platform::Animated::No);
                window->setRoot(navigation);
                return;
            }
        });
    });
}
