#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "App/Views/RatingView.h"
#include "Platform/Rx/DisposeBag.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Screens/ViewController.h"
#include "Services/AdsConfigModel.h"
#include "Services/AdsManager.h"
#include "Services/BannerAdService.h"
#include "Services/UserDefaultService.h"

// The base of every screen except the home container. Once the view has loaded it hides
// the navigation bar and calls `setupViews`, then `setupRx`; screens override both and
// call the base versions first. Its views are built on first access; each screen adds
// the ones it uses.
class BaseViewController : public platform::ViewController {
public:
    BaseViewController();
    // Prints "========= Deinit" and the screen's description.
    ~BaseViewController() override;

    [[nodiscard]] std::string typeName() const override { return "BaseViewController"; }

    // The screen's background picture; each screen sets the image and adds the view.
    const std::shared_ptr<platform::ImageView>& backgroundImageView();
    // The header button that opens the settings screen; each screen sets its image.
    const std::shared_ptr<platform::Button>& settingsButton();
    // The banner slot.
    const std::shared_ptr<platform::View>& screenBannerContainer();
    // The dimming layer behind the rating popup, and the popup inside it.
    const std::shared_ptr<platform::Button>& ratingOpacityButton();
    const std::shared_ptr<RatingView>& ratingPopup();
    // Whether the rating popup is installed and not hidden.
    [[nodiscard]] bool isRatingPopupShown() const
    {
        return ratingOpacityButton_ && ratingOpacityButton_->superview() && !ratingOpacityButton_->isHidden();
    }

    BannerAdService& bannerAdService;
    UserDefaultService& userDefaults;
    AdsManager& adsManager;
    platform::DisposeBag disposeBag;

    // --- The rating popup -----------------------------------------------------------------
    // Installs the dimming layer (#141415 at 0.85, filling the view, above everything
    // added before) with the popup centred in it, 300 scaled wide; both hidden.
    void setupRatingPopup();
    // Binds the taps, each throttled to one per 300 milliseconds: the dimming layer and
    // "No, thanks" hide the popup, "OK, sure" opens the store's write-review page and
    // hides the popup once the platform reports that it opened. Escape, while the popup
    // shows, taps "No, thanks".
    void setupRatingActions();
    // Shows the dimming layer and springs the popup in from 0.8 of its size (0.5 s,
    // damping 0.3, initial velocity 5, touches allowed meanwhile).
    void showRatingPopup();
    // Hides the dimming layer, and the popup with it, `delay` milliseconds later on the
    // main queue.
    void hideRatingPopup(platform::Milliseconds delay);
    // Opens the write-review address (deployment setting "StoreWriteReviewURL") outside
    // the application and passes whether it opened to `completion`; an address that is
    // not valid opens nothing and `completion` is not called.
    void openStoreReview(std::function<void(bool success)> completion);

    // --- Support mail ---------------------------------------------------------------------
    // Fills in the support mail and presents the composer from this screen one turn of
    // the main queue later; where the desktop cannot send mail, "mailto:" was opened
    // instead and nothing is shown.
    void contactSupport();

protected:
    void viewDidLoad() final;

    virtual void setupViews() {}
    // The base stream set-up: the protection check on every becoming active, and the
    // settings button's taps, throttled to one per 3000 milliseconds.
    virtual void setupRx();

    // Adds `settingsButton` at the top right: on the top layout margin, 20 points from
    // the right edge, 44 × 44 points.
    void setupHeaderButtons();

    // --- The banner ------------------------------------------------------------------------
    // The banner rule of every screen lives here: where the slot sits, and how a screen's
    // own content makes room for it.

    // A constraint of the screen's own layout that makes room for the banner: its
    // constant is `withBanner` while banners are on and `withoutBanner` while they are off.
    struct BannerOffset {
        platform::Constraint constraint;
        double withoutBanner = 0;
        double withBanner = 0;
    };

    // Adds the banner slot and makes it follow `config`, keeping at most one banner view
    // in it. Banners on: the slot is laid out (60 scaled below the top layout margin, full
    // width, 50 scaled high) and, unless it already holds a banner, a banner is loaded into
    // it, printing "Banner Loaded: " and the outcome. Banners off: the slot's banner goes
    // and the slot has no size. Called from setupViews where the slot belongs among the
    // screen's subviews.
    void setupBanner(const AdsConfigModel& config);
    // Keeps `offsets` and gives each its constant for `config` (from setupViews, once the
    // constraints are made).
    void makeRoomForBanner(std::vector<BannerOffset> offsets, const AdsConfigModel& config);
    // From setupRx: every ads configuration the remote values bring (the current one
    // first) sets the offsets again and updates the slot (setupBanner).
    void followBannerConfig();

    // Asks for a time-gated interstitial 0.5 seconds later and prints
    // "Interstitial result show ad: " and the outcome.
    virtual void showInterstitialAfterAppearing();

    // What a settings button tap opens: a new settings screen, pushed animated.
    virtual void openSettings();

private:
    void reportFailedProtectionCheck(const std::string& reason);
    void placeBannerOffsets(const AdsConfigModel& config);

    std::shared_ptr<platform::ImageView> backgroundImageView_;
    std::shared_ptr<platform::Button> settingsButton_;
    std::shared_ptr<platform::View> screenBannerContainer_;
    std::vector<platform::Constraint> bannerSlotLayout_;
    std::vector<BannerOffset> bannerOffsets_;
    std::shared_ptr<platform::Button> ratingOpacityButton_;
    std::shared_ptr<RatingView> ratingPopup_;
    std::string releaseDescription_;
};
