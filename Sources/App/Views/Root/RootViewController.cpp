#include "App/Views/Root/RootViewController.h"

#include "App/Views/OnBoarding/OnBoardingViewModel.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/RemoteConfig/ProtectionCheck.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/AppOpenAdService.h"
#include "Services/InterstitialAdService.h"
#include "Services/RemoteConfigManager.h"

using platform::Constraint;
using platform::scaled;

namespace {
constexpr platform::Milliseconds kRouteDelay = 2000;
constexpr const char* kFirstRunOnboarding = "onboarding_v1";

constexpr platform::Milliseconds kDefaultWaitLimit = 5000;
// A day: longer than anyone waits for a splash screen, and far inside what a timer holds.
constexpr double kLongestWaitSeconds = 86'400;

// Reads the limit as seconds and returns milliseconds: "2.5" gives 2500. Text that is not a
// number, or is beyond the range of a double, makes stod throw and ends as the default of 5000.
platform::Milliseconds waitLimit()
{
    const auto setting = platform::DeploymentSettings::string("RemoteConfigWaitSeconds", "5");
    double seconds = 0;
    try {
        std::size_t used = 0;
        seconds = std::stod(setting, &used);
        // stod stops at the first character it cannot use, so "5s" would pass as 5; used is then 1
        // against a size of 2, and the text is refused.
        if (used != setting.size()) throw std::invalid_argument("trailing text");
    } catch (const std::exception&) {
        seconds = -1;
    }
    // Refused before any conversion: nan, infinities and huge numbers have no whole
    // number of milliseconds.
    if (!(seconds >= 0 && seconds <= kLongestWaitSeconds)) {
        platform::Console::print("Root: RemoteConfigWaitSeconds \"" + setting +
                                 "\" is not a number of seconds from 0 to " +
                                 std::to_string(static_cast<int>(kLongestWaitSeconds)) + "; waiting 5");
        return kDefaultWaitLimit;
    }
    return static_cast<platform::Milliseconds>(seconds * 1000);
}
}  // namespace

// Defined here because the header only declares OnBoardingViewModel, and make_shared needs the
// full type.
RootViewController::RootViewController() : obViewModel(std::make_shared<OnBoardingViewModel>()) {}

RootViewController::~RootViewController()
{
    platform::MainQueue::main().cancel(waitLimitTask_);
}

const std::shared_ptr<platform::ImageView>& RootViewController::splashImage()
{
    if (!splashImage_) {
        splashImage_ = std::make_shared<platform::ImageView>();
        splashImage_->setAccessibilityIdentifier("splashImage");
    }
    return splashImage_;
}

void RootViewController::setupViews()
{
    BaseViewController::setupViews();
    const auto& root = view();

    const auto& background = backgroundImageView();
    background->setImageNamed("image_bg");
    root->addSubview(background);

    splashImage()->setImageNamed("image_splash");
    splashImage()->setContentMode(platform::ContentMode::ScaleAspectFit);

    hagtagLable->setText("#Zarvish");
    hagtagLable->setFont(platform::Font::system(24, platform::FontWeight::Bold));
    hagtagLable->setTextColor(platform::Color::hex(0xFFFFFF));
    hagtagLable->setTextAlignment(platform::TextAlignment::Center);
    hagtagLable->setAccessibilityIdentifier("hagtagLable");

    root->addSubview(splashImage());
    root->addSubview(hagtagLable);
    Constraint::activate({
        background->topAnchor().equalTo(root->topAnchor()),
        background->bottomAnchor().equalTo(root->bottomAnchor()),
        background->leadingAnchor().equalTo(root->leadingAnchor()),
        background->trailingAnchor().equalTo(root->trailingAnchor()),
        splashImage()->centerXAnchor().equalTo(root->centerXAnchor()),
        splashImage()->centerYAnchor().equalTo(root->centerYAnchor()),
        splashImage()->widthAnchor().equalToConstant(scaled(249)),
        splashImage()->heightAnchor().equalToConstant(scaled(73)),
        hagtagLable->topAnchor().equalTo(splashImage()->bottomAnchor(), scaled(92)),
        hagtagLable->centerXAnchor().equalTo(root->centerXAnchor()),
        hagtagLable->heightAnchor().equalToConstant(scaled(29)),
    });
}

void RootViewController::setupRx()
{
    BaseViewController::setupRx();
    // On false neither the subscription nor the timer is set up, so nothing here calls route() and
    // the splash stays.
    if (!platform::ProtectionCheck::run()) return;

    // shared_from_this() needs a shared pointer to own the controller already, so this cannot run
    // from the constructor. The closures hold a weak pointer so that waiting for the values does
    // not keep the screen alive.
    const std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(shared_from_this());
    RemoteConfigManager::shared()
        .didGetAllValue()
        .observeOnMain()
        .subscribe([weak](const bool& ready) {
            auto self = weak.lock();
            if (!self || !ready) return;
            // The values are in: from here the route waits only for its own delay.
            platform::MainQueue::main().cancel(self->waitLimitTask_);
            // With the default limit, values at 4.9 s cancel it and the route follows at about 6.9
            // s. Values that come after the limit has fired still start the preloads, but the
            // route posted next stops at routed_.
            self->preload();
            // The task holds the screen until it has run.
            platform::MainQueue::main().postAfter(kRouteDelay, [self] { self->route(); });
        })
        .disposed(disposeBag);

    waitLimitTask_ = platform::MainQueue::main().postAfter(waitLimit(), [weak] {
        if (auto self = weak.lock()) self->route();
    });
}

void RootViewController::preload()
{
    // Both outcomes are only logged; route() neither waits for them nor looks at them.
    InterstitialAdService::shared()
        .preloadInterstitial()
        .subscribe([](const bool& loaded) {
            platform::Console::print(std::string("Preload Interstitial: ") + (loaded ? "true" : "false"));
        })
        .disposed(disposeBag);
    AppOpenAdService::shared()
        .preloadAppOpenAd()
        .subscribe([](const AppOpenAdResult& result) {
            if (const auto* error = std::get_if<platform::AdError>(&result)) {
                platform::Console::print("Preload App Open: Failed to preload ad: " + error->localizedDescription);
            } else {
                platform::Console::print("Preload App Open: successfully.");
            }
        })
        .disposed(disposeBag);
}

void RootViewController::route()
{
    if (routed_) return;
    // Set before the navigation lookup, so the single attempt is spent even without a navigation
    // controller; the screen must be inside one by then.
    routed_ = true;
    platform::MainQueue::main().cancel(waitLimitTask_);
    auto* navigation = navigationController();
    if (!navigation) return;

    // On a first run the onboarding comes first, unless the remote value, once it has
    // arrived, names another flow.
    const bool valuesArrived = RemoteConfigManager::isRemoteConfigReady();
    const auto onboarding = RemoteConfigManager::shared().currentOnboarding();
    // Until the values arrive the onboarding name is ignored: a first launch that ran into the
    // time limit gets the onboarding, whatever currentOnboarding() returned.
    const bool firstRun = userDefaults.isFirstLaunch().value() && (!valuesArrived || onboarding == kFirstRunOnboarding);
    const auto& factory = firstRun ? makeOnboarding : makeHome;
    // With the chosen factory unset nothing is pushed, and there is no second try.
    if (factory) navigation->push(factory(), platform::Animated::Yes);
}
