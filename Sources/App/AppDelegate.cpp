#include "App/AppDelegate.h"

#include "App/BlogsDeeplinkHandler.h"
#include "App/DeeplinkCoordinator.h"
#include "App/Views/OnBoarding/OnBoardingViewController.h"
#include "App/Views/Root/RootViewController.h"
#include "App/Views/TabBarViewController.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Services/AppServices.h"
#include "Platform/Services/IdleTimer.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Platform/UI/Core/Screen.h"
#include "Services/AnalyticService.h"
#include "Services/RemoteConfigManager.h"
#include "Services/TextToSpeechService.h"
#include "Services/UserDefaultService.h"

bool AppDelegate::didFinishLaunching()
{
    platform::AppServices::configure();
    // The mobile ads SDK starts here once the ads services exist.
    platform::MainQueue::main().sleep(1000);

    window = std::make_shared<platform::Window>();
    window->setFrame(platform::Screen::main().bounds());

    auto& settings = UserDefaultService::shared();
    if (settings.isFirstOpen.value()) {
        settings.isFirstOpen.setValue(false);
        AnalyticService::trackEvent(AnalyticService::Event::zq_first_open);
    }

    auto root = std::make_shared<RootViewController>();
    root->makeOnboarding = [] { return std::make_shared<OnBoardingViewController>(); };
    root->makeHome = [] { return std::make_shared<TabBarViewController>(); };
    auto navigation = std::make_shared<platform::NavigationController>(root);
    navigation->setNavigationBarHidden(true, platform::Animated::No);
    window->setRoot(navigation);
    window->makeKeyAndVisible();

    platform::IdleTimer::shared().setDisabled(true);
    return true;
}

void AppDelegate::didBecomeActive()
{
    // Tracking authorisation is requested here once the ads services exist.
    auto& settings = UserDefaultService::shared();
    if (!settings.isEnterBackground.value() || !RemoteConfigManager::isRemoteConfigReady() ||
        settings.isFirstLaunch.value()) {
        return;
    }
    settings.isEnterBackground.setValue(false);
    // The app-open ad is offered here once the ads services exist.
}

void AppDelegate::didEnterBackground()
{
    TextToSpeechService::shared().stopSpeaking();
    UserDefaultService::shared().isEnterBackground.setValue(true);
}

bool AppDelegate::openUrl(const platform::Url& url)
{
    if (!deeplinkCoordinator) {
        std::weak_ptr<platform::ViewController> root;
        if (platform::ViewController* screen = window ? platform::rootViewController(*window) : nullptr) {
            root = screen->weak_from_this();
        }
        std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers;
        handlers.push_back(std::make_unique<BlogsDeeplinkHandler>(root));
        deeplinkCoordinator = std::make_unique<DeeplinkCoordinator>(std::move(handlers));
    }
    return deeplinkCoordinator->handleURL(url);
}
