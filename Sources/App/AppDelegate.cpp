#include "App/AppDelegate.h"

#include "App/BlogsDeeplinkHandler.h"
#include "App/DeeplinkCoordinator.h"
#include "App/PartyCoordinator.h"
#include "App/SplashViewController.h"
#include "App/Views/OnBoarding/OnBoardingViewController.h"
#include "App/Views/Root/RootViewController.h"
#include "App/Views/TabBarViewController.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Ads/TrackingManager.h"
#include "Platform/Desktop/IdleTimer.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Telemetry/AppServices.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/ContextMenuController.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/AnalyticService.h"
#include "Services/AppOpenAdService.h"
#include "Services/RemoteConfigManager.h"
#include "Services/TextToSpeechService.h"
#include "Services/UserDefaultService.h"

namespace {
enum class FirstScreen { Root, Splash };

// The deployment setting "FirstScreen": "splash" starts with the countdown splash, anything
// else (by default "root") with the root screen.
FirstScreen firstScreen()
{
    const auto setting = platform::DeploymentSettings::string("FirstScreen", "root");
    if (setting == "splash") return FirstScreen::Splash;
    // The comparison is exact: "Splash" with a capital matches neither name, so it is reported and
    // the root screen starts.
    if (setting != "root")
        platform::Console::print("FirstScreen \"" + setting + "\" is neither root nor splash; the root screen starts");
    return FirstScreen::Root;
}
}  // namespace

bool AppDelegate::didFinishLaunching()
{
    platform::AppServices::configure();
    platform::MobileAds::shared().start();
    platform::MainQueue::main().sleep(1000);

    window = std::make_shared<platform::Window>();
    window->setFrame(platform::Screen::main().bounds());
    platform::ContextMenuController::install(*window);
    ownPackImporter = std::make_unique<OwnPackImporter>(*window);
    window->addContextMenuAction({"Import pack\u2026",
                                  platform::KeyPress{*platform::keyForCharacter('O'), platform::KeyModifiers::Control},
                                  [this] { ownPackImporter->chooseFile(); }});

    auto& settings = UserDefaultService::shared();
    if (settings.isFirstOpen().value()) {
        settings.isFirstOpen().setValue(false);
        AnalyticService::trackEvent(AnalyticService::Event::zq_first_open);
    }

    if (firstScreen() == FirstScreen::Splash) {
        window->setRoot(std::make_shared<SplashViewController>());
    } else {
        auto root = std::make_shared<RootViewController>();
        root->makeOnboarding = [] { return std::make_shared<OnBoardingViewController>(); };
        root->makeHome = [] { return std::make_shared<TabBarViewController>(); };
        auto navigation = std::make_shared<platform::NavigationController>(root);
        navigation->setNavigationBarHidden(true, platform::Animated::No);
        window->setRoot(navigation);
    }
    window->makeKeyAndVisible();
    PartyCoordinator::shared().attach(window);

    platform::IdleTimer::shared().setDisabled(true);
    return true;
}

void AppDelegate::didBecomeActive()
{
    platform::TrackingManager::requestTrackingAuthorization([](platform::TrackingAuthorizationStatus status) {
        platform::Console::print(status == platform::TrackingAuthorizationStatus::Authorized ? "enable tracking"
                                                                                             : "disable tracking");
    });
    auto& settings = UserDefaultService::shared();
    // Returning here leaves the background flag set. If the remote configuration is not ready at
    // this activation, a later one can still ask for the ad without another trip to the
    // background.
    if (!settings.isEnterBackground().value() || !RemoteConfigManager::isRemoteConfigReady() ||
        settings.isFirstLaunch().value()) {
        return;
    }
    // Cleared before the screen is looked at: an activation that finds no window, or the splash,
    // uses up this return, and the next request needs a new move to the background.
    settings.isEnterBackground().setValue(false);

    const auto scenes = platform::Application::shared().connectedScenes();
    if (scenes.empty()) return;
    const auto windows = scenes.front()->windows();
    if (windows.empty()) return;
    auto* root = platform::rootViewController(*windows.front());
    if (!root || dynamic_cast<SplashViewController*>(root)) return;
    AppOpenAdService::shared().showAppOpenAdIfReady().subscribe([](const bool&) {}).disposed(disposeBag);
}

void AppDelegate::didEnterBackground()
{
    TextToSpeechService::shared().stopSpeaking();
    // `didBecomeActive` asks for an ad only when it finds this set, so an activation without a
    // stay in the background brings none.
    UserDefaultService::shared().isEnterBackground().setValue(true);
}

bool AppDelegate::openFile(const std::filesystem::path& path)
{
    return ownPackImporter && ownPackImporter->importFile(path);
}

bool AppDelegate::openUrl(const platform::Url& url)
{
    if (!deeplinkCoordinator) {
        std::weak_ptr<platform::ViewController> root;
        // Without a window, or with a window that has no root, the pointer stays empty and the
        // handler is still built.
        if (platform::ViewController* screen = window ? platform::rootViewController(*window) : nullptr) {
            root = screen->weak_from_this();
        }
        std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers;
        handlers.push_back(std::make_unique<BlogsDeeplinkHandler>(root));
        deeplinkCoordinator = std::make_unique<DeeplinkCoordinator>(std::move(handlers));
    }
    return deeplinkCoordinator->handleURL(url);
}
