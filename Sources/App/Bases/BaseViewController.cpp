#include "App/Bases/BaseViewController.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Services/ProtectionCheck.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Platform/UI/Core/Screen.h"
#include "Services/InterstitialAdService.h"
#include "Services/RemoteConfigManager.h"

using platform::Constraint;

namespace {
constexpr platform::Milliseconds kSettingsTapWindow = 3000;
constexpr platform::Milliseconds kInterstitialDelay = 500;
}  // namespace

BaseViewController::BaseViewController()
    : bannerAdService(BannerAdService::shared()), userDefaults(UserDefaultService::shared()),
      adsManager(AdsManager::shared())
{
}

BaseViewController::~BaseViewController()
{
    platform::Console::print("========= Deinit " + (releaseDescription_.empty() ? description() : releaseDescription_));
}

const std::shared_ptr<platform::ImageView>& BaseViewController::backgroundImageView()
{
    if (!backgroundImageView_) {
        backgroundImageView_ = std::make_shared<platform::ImageView>();
        backgroundImageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
        backgroundImageView_->setClipsToBounds(true);
        backgroundImageView_->setAccessibilityIdentifier("backgroundImageView");
    }
    return backgroundImageView_;
}

const std::shared_ptr<platform::Button>& BaseViewController::settingsButton()
{
    if (!settingsButton_) {
        settingsButton_ = std::make_shared<platform::Button>();
        settingsButton_->setAccessibilityIdentifier("settingsButton");
        settingsButton_->setAccessibilityLabel("Settings");
    }
    return settingsButton_;
}

const std::shared_ptr<platform::View>& BaseViewController::screenBannerContainer()
{
    if (!screenBannerContainer_) {
        screenBannerContainer_ = std::make_shared<platform::View>();
        screenBannerContainer_->setAccessibilityIdentifier("screenBannerContainer");
    }
    return screenBannerContainer_;
}

void BaseViewController::viewDidLoad()
{
    // While the destructor runs the screen is only a BaseViewController: remember its name now.
    releaseDescription_ = description();
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, platform::Animated::No);
    setupViews();
    setupRx();
}

void BaseViewController::setupRx()
{
    const std::weak_ptr<BaseViewController> weak =
        std::static_pointer_cast<BaseViewController>(shared_from_this());

    platform::Application::shared()
        .didBecomeActiveNotification()
        .subscribe([weak](const platform::Unit&) {
            auto self = weak.lock();
            if (!self) return;
            if (const auto result = platform::ProtectionCheck::run(); !result) {
                self->reportFailedProtectionCheck(result.reason);
            }
        })
        .disposed(disposeBag);

    settingsButton()
        ->tapPublisher()
        .throttle(kSettingsTapWindow)
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->openSettings();
        })
        .disposed(disposeBag);
}

void BaseViewController::reportFailedProtectionCheck(const std::string& reason)
{
    if (presentedViewController()) return;  // one report at a time
    auto alert = std::make_shared<platform::AlertController>("Connection not secure", reason);
    alert->addAction({"OK", platform::AlertActionStyle::Cancel, {}});
    present(alert, platform::Animated::Yes);
}

void BaseViewController::openSettings() {}

void BaseViewController::showInterstitialAfterAppearing()
{
    // The task holds the screen until it has run, so a screen closed meanwhile still asks.
    auto self = std::static_pointer_cast<BaseViewController>(shared_from_this());
    platform::MainQueue::main().postAfter(kInterstitialDelay, [self] {
        InterstitialAdService::shared()
            .showInterstitialIfTimeAllows(self)
            .observeOnMain()
            .subscribe([](const bool& shown) {
                platform::Console::print(std::string("Interstitial result show ad: ") + (shown ? "true" : "false"));
            })
            .disposed(self->disposeBag);
    });
}

void BaseViewController::setupHeaderButtons()
{
    const auto& root = view();
    const auto& button = settingsButton();
    root->addSubview(button);
    Constraint::activate({
        button->topAnchor().equalTo(root->layoutMarginsGuide().topAnchor()),
        button->trailingAnchor().equalTo(root->trailingAnchor(), -20),
        button->widthAnchor().equalToConstant(44),
        button->heightAnchor().equalToConstant(44),
    });
}

void BaseViewController::setupBanner(const AdsConfigModel& config)
{
    const auto& root = view();
    const auto& slot = screenBannerContainer();
    // Adding it again would move it to the front and drop its constraints.
    if (slot->superview() != root.get()) root->addSubview(slot);
    if (!config.banner.enable) return;
    if (slot->constraints().empty()) {
        Constraint::activate({
            slot->topAnchor().equalTo(root->layoutMarginsGuide().topAnchor(), platform::scaled(60)),
            slot->leadingAnchor().equalTo(root->leadingAnchor()),
            slot->trailingAnchor().equalTo(root->trailingAnchor()),
            slot->heightAnchor().equalToConstant(platform::scaled(50)),
        });
    }
    bannerAdService.loadBanner(shared_from_this(), slot)
        .subscribe([](const bool& loaded) {
            platform::Console::print(std::string("Banner Loaded: ") + (loaded ? "true" : "false"));
        })
        .disposed(disposeBag);
}
