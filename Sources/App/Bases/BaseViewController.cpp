#include "App/Bases/BaseViewController.h"

#include "App/Views/Setting/SettingViewController.h"
#include "Platform/Ads/BannerView.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/Url.h"
#include "Platform/UI/Animation/Animation.h"
#include "Services/MailController.h"

#include "Platform/Foundation/Console.h"
#include "Platform/RemoteConfig/ProtectionCheck.h"
#include "Platform/Rx/Observable.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/InterstitialAdService.h"
#include "Services/RemoteConfigManager.h"

using platform::Constraint;

namespace {
std::vector<std::shared_ptr<platform::View>> bannersIn(const platform::View& slot)
{
    std::vector<std::shared_ptr<platform::View>> banners;
    for (const auto& child : slot.subviews()) {
        if (dynamic_cast<const platform::BannerView*>(child.get())) banners.push_back(child);
    }
    return banners;
}

// Keeps a burst of taps from stacking settings screens: at most one tap gets through per 3
// seconds.
constexpr platform::Milliseconds kSettingsTapWindow = 3000;
constexpr platform::Milliseconds kInterstitialDelay = 500;
constexpr platform::Milliseconds kRatingTapWindow = 300;
// The transparency sits in the colour and not in the dimming view, because that view is also the
// popup's parent.
const platform::Color kRatingDimColor = platform::Color::hex(0x141415, 0.85);
}  // namespace

BaseViewController::BaseViewController()
    : bannerAdService(BannerAdService::shared()),
      userDefaults(UserDefaultService::shared()),
      adsManager(AdsManager::shared())
{
}

BaseViewController::~BaseViewController()
{
    // The name is empty when `viewDidLoad` never ran. The call made then resolves to this class's
    // own version, since the derived part is already gone.
    platform::Console::print("========= Deinit " + (releaseDescription_.empty() ? description() : releaseDescription_));
}

const std::shared_ptr<platform::ImageView>& BaseViewController::backgroundImageView()
{
    // Built on the first call; later calls return the same view, so a screen can configure it in
    // several places.
    if (!backgroundImageView_) {
        backgroundImageView_ = std::make_shared<platform::ImageView>();
        backgroundImageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
        backgroundImageView_->setClipsToBounds(true);
        backgroundImageView_->setAccessibilityIdentifier("backgroundImageView");
        // The backgrounds are soft gradients: a raster of one device pixel per point looks
        // the same scaled up, and at pixel ratio 3 takes a ninth of the memory.
        backgroundImageView_->setMaximumRasterScale(1);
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
    // The views come before the listeners, so `setupRx` can count on what `setupViews` has built.
    setupViews();
    setupRx();
}

void BaseViewController::setupRx()
{
    // The screen owns `disposeBag`, and the bag owns the subscriptions. A strong pointer captured
    // in them would close a circle and the screen would never be released.
    const std::weak_ptr<BaseViewController> weak = std::static_pointer_cast<BaseViewController>(shared_from_this());

    platform::Application::shared()
        .didBecomeActiveNotification()
        .subscribe([weak](const platform::Unit&) {
            auto self = weak.lock();
            if (!self) return;
            // Each loaded screen subscribes for itself, so the check also runs for screens that
            // lie under another one.
            if (const auto result = platform::ProtectionCheck::run(); !result) {
                self->reportFailedProtectionCheck(result.reason);
            }
        })
        .disposed(disposeBag);

    // The accessor builds the button if needed, so the listener is in place whether or not
    // `setupHeaderButtons` has placed the button yet.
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
    // Any presented screen holds the report back, not just an earlier alert; the check runs again
    // at the next activation.
    if (presentedViewController()) return;  // one report at a time
    auto alert = std::make_shared<platform::AlertController>("Connection not secure", reason);
    alert->addAction({"OK", platform::AlertActionStyle::Cancel, {}});
    present(alert, platform::Animated::Yes);
}

void BaseViewController::openSettings()
{
    // Outside a navigation controller there is nothing to push onto, and the tap has no effect.
    if (auto* navigation = navigationController()) {
        navigation->push(std::make_shared<SettingViewController>(), platform::Animated::Yes);
    }
}

// --- The rating popup ---------------------------------------------------------------------

const std::shared_ptr<platform::Button>& BaseViewController::ratingOpacityButton()
{
    if (!ratingOpacityButton_) {
        ratingOpacityButton_ = std::make_shared<platform::Button>();
        ratingOpacityButton_->setAccessibilityIdentifier("ratingOpacityButton");
    }
    return ratingOpacityButton_;
}

const std::shared_ptr<RatingView>& BaseViewController::ratingPopup()
{
    if (!ratingPopup_) ratingPopup_ = std::make_shared<RatingView>();
    return ratingPopup_;
}

// May be called again, for instance after more views were added: the popup is then hidden and
// brought to the front, while its constraints are set up only once.
void BaseViewController::setupRatingPopup()
{
    const auto& root = view();
    const auto& dimming = ratingOpacityButton();
    const auto& popup = ratingPopup();
    dimming->setBackgroundColor(kRatingDimColor);
    dimming->setHidden(true);
    // Read before the dimming view is added. Afterwards the answer would be true on the first call
    // as well, and the popup would never be added or constrained.
    const bool installed = dimming->superview() == root.get();
    root->addSubview(dimming);  // again: to the front, over what was added since
    if (installed) return;
    dimming->addSubview(popup);
    // The dimming view covers the whole screen. The popup gets a width and a centre but no height,
    // which has to come from its content.
    Constraint::activate({
        dimming->topAnchor().equalTo(root->topAnchor()),
        dimming->bottomAnchor().equalTo(root->bottomAnchor()),
        dimming->leadingAnchor().equalTo(root->leadingAnchor()),
        dimming->trailingAnchor().equalTo(root->trailingAnchor()),
        popup->centerXAnchor().equalTo(dimming->centerXAnchor()),
        popup->centerYAnchor().equalTo(dimming->centerYAnchor()),
        popup->widthAnchor().equalToConstant(platform::scaled(300)),
    });
}

void BaseViewController::setupRatingActions()
{
    const std::weak_ptr<BaseViewController> weak = std::static_pointer_cast<BaseViewController>(shared_from_this());
    const auto hide = [weak](const platform::Unit&) {
        if (auto self = weak.lock()) self->hideRatingPopup(0);
    };
    ratingOpacityButton()->tapPublisher().throttle(kRatingTapWindow).subscribe(hide).disposed(disposeBag);
    ratingPopup()->nothanksButton()->tapPublisher().throttle(kRatingTapWindow).subscribe(hide).disposed(disposeBag);
    ratingPopup()
        ->confirmButton()
        ->tapPublisher()
        .throttle(kRatingTapWindow)
        .subscribe([weak](const platform::Unit&) {
            auto self = weak.lock();
            if (!self) return;
            self->openStoreReview([weak](bool success) {
                if (!success) return;
                if (auto screen = weak.lock()) screen->hideRatingPopup(0);
            });
        })
        .disposed(disposeBag);
    // Escape takes the popup's way out, as a tap on "No, thanks" does.
    addKeyCommand({platform::Key::Escape, platform::KeyModifiers::None, [weak] {
                       auto self = weak.lock();
                       return self && self->isRatingPopupShown() && self->ratingPopup()->nothanksButton()->performTap();
                   }});
}

// Only unhides and animates, so `setupRatingPopup` must have put the views in place before.
void BaseViewController::showRatingPopup()
{
    const auto& popup = ratingPopup();
    ratingOpacityButton()->setHidden(false);
    // The starting point of the animation: the popup grows from 80% to its full size, with a
    // spring.
    popup->setTransform(platform::AffineTransform::scale(0.8, 0.8));
    platform::AnimationOptions options;
    options.duration = 0.5;
    options.spring = platform::SpringParameters{0.3, 5};
    // Lets the popup's buttons take taps while the spring is still moving.
    options.allowUserInteraction = true;
    const std::weak_ptr<platform::View> weakPopup = popup;
    platform::Animation::animate(options, [weakPopup] {
        if (auto shown = weakPopup.lock()) {
            shown->setAlpha(1);
            shown->setTransform(platform::AffineTransform::identity());
        }
    });
}

void BaseViewController::hideRatingPopup(platform::Milliseconds delay)
{
    // Only the dimming view is captured. Hiding it hides the popup inside it, and both stay
    // installed for the next showing.
    const std::weak_ptr<platform::View> weakDimming = ratingOpacityButton();
    const auto hide = [weakDimming] {
        if (auto dimming = weakDimming.lock()) dimming->setHidden(true);
    };
    // A delay of zero or less still goes through the queue, so the popup is hidden after the tap's
    // own handling has finished and not in the middle of it.
    if (delay <= 0) {
        platform::MainQueue::main().post(hide);
    } else {
        platform::MainQueue::main().postAfter(delay, hide);
    }
}

void BaseViewController::openStoreReview(std::function<void(bool success)> completion)
{
    const auto address = platform::DeploymentSettings::string("StoreWriteReviewURL", "");
    const auto url = platform::Url::parse(address);
    // With no usable address nothing opens and `completion` is not called.
    if (!url) return;
    platform::UrlOpener::shared().open(url->absoluteString(), std::move(completion));
}

// --- Support mail -------------------------------------------------------------------------

void BaseViewController::contactSupport()
{
    auto composer = MailController::shared().compose();
    // No composer means no mail can be written here, and the request ends without a message.
    if (!composer) return;
    const std::weak_ptr<BaseViewController> weak = std::static_pointer_cast<BaseViewController>(shared_from_this());
    // The task keeps the composer alive until it runs, but holds the screen weakly: if the screen
    // closes first, nothing is presented.
    platform::MainQueue::main().post([weak, composer] {
        auto self = weak.lock();
        // A composer asked for again meanwhile replaces this one.
        if (!self || MailController::shared().mailComposeViewController != composer) return;
        composer->setToRecipients(MailController::supportRecipients());
        composer->setSubject(MailController::supportSubject());
        composer->setMessageBody(MailController::supportBody(), /*isHTML=*/false);
        self->present(composer, platform::Animated::Yes);
    });
}

void BaseViewController::showInterstitialAfterAppearing()
{
    // The task holds the screen until it has run, so a screen closed meanwhile still asks.
    auto self = std::static_pointer_cast<BaseViewController>(shared_from_this());
    // Runs 500 ms after the call. The task's hold on the screen ends once it has run; the
    // subscription then lasts as long as the screen's bag.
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
    // Goes in front of the views added so far, so call this after adding whatever the button must
    // lie over, such as the background.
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
    auto banners = bannersIn(*slot);
    if (!config.banner.enable) {
        for (const auto& banner : banners) banner->removeFromSuperview();
        Constraint::deactivate(bannerSlotLayout_);
        slot->setFrame({});
        return;
    }
    if (bannerSlotLayout_.empty()) {
        bannerSlotLayout_ = {
            slot->topAnchor().equalTo(root->layoutMarginsGuide().topAnchor(), platform::scaled(60)),
            slot->leadingAnchor().equalTo(root->leadingAnchor()),
            slot->trailingAnchor().equalTo(root->trailingAnchor()),
            slot->heightAnchor().equalToConstant(platform::scaled(50)),
        };
    }
    Constraint::activate(bannerSlotLayout_);
    // The slot's banner stays through later values that keep banners on: a second one in
    // the same frame would be an ad nobody sees, counted all the same.
    if (!banners.empty()) return;
    bannerAdService.loadBanner(shared_from_this(), slot)
        .subscribe([](const bool& loaded) {
            platform::Console::print(std::string("Banner Loaded: ") + (loaded ? "true" : "false"));
        })
        .disposed(disposeBag);
}

void BaseViewController::makeRoomForBanner(std::vector<BannerOffset> offsets, const AdsConfigModel& config)
{
    // Replaces the earlier list: constraints left out of the new one are no longer moved by later
    // configurations. The given configuration is applied at once, without waiting for an update.
    bannerOffsets_ = std::move(offsets);
    placeBannerOffsets(config);
}

void BaseViewController::placeBannerOffsets(const AdsConfigModel& config)
{
    for (BannerOffset& offset : bannerOffsets_) {
        // Sets one of two fixed values and adds nothing to the current one, so applying the same
        // configuration twice changes nothing.
        offset.constraint.setConstant(config.banner.enable ? offset.withBanner : offset.withoutBanner);
    }
}

void BaseViewController::followBannerConfig()
{
    const std::weak_ptr<BaseViewController> weak = std::static_pointer_cast<BaseViewController>(shared_from_this());
    RemoteConfigManager::shared()
        .adsConfig()
        .subscribe([weak](const AdsConfigModel& config) {
            auto self = weak.lock();
            if (!self) return;
            self->placeBannerOffsets(config);
            self->view()->setNeedsLayout();
            self->setupBanner(config);
        })
        .disposed(disposeBag);
}
