#include "Services/BannerAdService.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Services/RemoteConfigManager.h"

using platform::Disposable;
using platform::OneShot;
using platform::OneShotResolver;

namespace {
// The band either side of an ad narrower than the slot shows the screen behind it.
const platform::Color kBannerBackground = platform::Color::clear();

}  // namespace

BannerAdService& BannerAdService::shared()
{
    return platform::SharedInstances::get<BannerAdService>([] { return std::make_shared<BannerAdService>(); });
}

OneShot<bool> BannerAdService::loadBanner(const std::shared_ptr<platform::ViewController>& screen,
                                          const std::shared_ptr<platform::View>& slot)
{
    // Weak copies keep a pending request from holding the screen or the slot alive.
    const std::weak_ptr<platform::ViewController> weakScreen = screen;
    const std::weak_ptr<platform::View> weakSlot = slot;
    return OneShot<bool>::create([weak = weak_from_this(), weakScreen, weakSlot](OneShotResolver<bool> resolver) {
        auto self = weak.lock();
        if (!self) {
            resolver.complete();
            return Disposable();
        }
        // This exit comes before the observer is replaced, so a request made while banners are off
        // leaves an earlier waiting caller in place.
        if (!RemoteConfigManager::shared().currentAdsConfig().banner.enable) {
            resolver.deliver(false);
            return Disposable();
        }
        // Stored before the banner is built, because both load callbacks report through it.
        self->adLoadObserver = resolver;
        const auto unit = platform::DeploymentSettings::string("AdUnitBanner", "");
        auto slotView = weakSlot.lock();
        // The unit is passed twice: once to load with, and once as the marker that permits a
        // retry. If the slot has gone, a detached view takes its place, so createBanner can rely
        // on a non-null slot.
        self->createBanner(unit, weakScreen.lock(), slotView ? slotView : std::make_shared<platform::View>(), unit);
        return Disposable();
    });
}

void BannerAdService::createBanner(const std::string& adUnitId, const std::shared_ptr<platform::ViewController>& screen,
                                   const std::shared_ptr<platform::View>& slot, std::optional<std::string> marker)
{
    bannerView = std::make_shared<platform::BannerView>();
    const auto& banner = bannerView;
    banner->setAdUnitID(adUnitId);
    banner->setRootViewController(screen);
    // The delegate is set before the load below, so that its outcome has somewhere to go.
    banner->delegate = weak_from_this();
    slot->addSubview(banner);
    banner->setBackgroundColor(kBannerBackground);
    // The width follows the slot while the height is fixed, so the slot's own height does not
    // affect the banner.
    platform::Constraint::activate({
        banner->topAnchor().equalTo(slot->topAnchor()),
        banner->leadingAnchor().equalTo(slot->leadingAnchor()),
        banner->widthAnchor().equalTo(slot->widthAnchor()),
        banner->heightAnchor().equalToConstant(kBannerHeight),
    });
    banner->load(platform::AdRequest{});
    // Keeps the retry marker on the view itself, where bannerViewDidFailToReceiveAd finds it; a
    // change to this identifier would change the retry rule.
    banner->setAccessibilityIdentifier(marker.value_or(""));
}

void BannerAdService::bannerViewDidReceiveAd(platform::BannerView& bannerView)
{
    const auto& unit = bannerView.adUnitID();
    platform::Console::print("✅ Banner loaded: " + (unit && !unit->empty() ? *unit : std::string("unknown")));
    finish(true);
}

void BannerAdService::bannerViewDidFailToReceiveAd(platform::BannerView& failed, const platform::AdError& error)
{
    platform::Console::print("❌ Failed to load banner: " + error.localizedDescription);
    auto* screen = failed.rootViewController();
    const std::string marker = failed.accessibilityIdentifier();
    if (screen && !marker.empty()) {
        std::shared_ptr<platform::View> slot =
            failed.superview() ? failed.superview()->shared_from_this() : std::make_shared<platform::View>();
        // The retry takes the failed banner's place: a slot holds one banner view. The
        // banner reporting is held by its load until this returns.
        failed.removeFromSuperview();
        createBanner(marker, screen->shared_from_this(), slot, std::nullopt);
        return;
    }
    finish(false);
}

// Until a first request gets past the configuration check there is no observer, and the outcome is
// dropped.
void BannerAdService::finish(bool received)
{
    // The receiver stays until a later `loadBanner` replaces it; delivering twice does nothing.
    if (adLoadObserver) adLoadObserver->deliver(received);
}
