#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Ads/AdCreative.h"
#include "Platform/Ads/AdRequest.h"
#include "Platform/Ads/AdSource.h"
#include "Platform/Ads/BannerViewDelegate.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Core/View.h"

namespace platform {

class ViewController;

// A banner ad of the standard size (320 × 50 points): it loads a creative for its ad unit
// and shows it fitted in its bounds; a tap reports a click and opens the click-through
// address outside the application. Each creative received counts one impression, once
// the banner is in a window (at once, or when it first joins one). Main thread only.
class BannerView final : public View {
public:
    BannerView();

    [[nodiscard]] std::string typeName() const override { return "BannerView"; }

    // Nothing until set; a load without one fails.
    [[nodiscard]] const std::optional<std::string>& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::optional<std::string> adUnitID) { adUnitID_ = std::move(adUnitID); }

    // The screen the banner belongs to; observed, not owned.
    [[nodiscard]] ViewController* rootViewController() const;
    void setRootViewController(const std::shared_ptr<ViewController>& screen) { rootViewController_ = screen; }

    // Observed, not owned.
    std::weak_ptr<BannerViewDelegate> delegate;

    // Loads a creative; the delegate hears the outcome later on the main queue. A new load
    // replaces the creative shown when it succeeds.
    void load(const AdRequest& request);

    // The creative shown, if any.
    [[nodiscard]] const std::optional<AdCreative>& creative() const { return creative_; }

    [[nodiscard]] Size intrinsicContentSize() const override { return kAdSizeBanner; }

    void didMoveToWindow() override;

private:
    void received(std::uint64_t generation, AdLoadResult result);
    void reportImpressionIfShown();

    std::optional<std::string> adUnitID_;
    std::weak_ptr<ViewController> rootViewController_;
    std::shared_ptr<ImageView> imageView_;
    std::optional<AdCreative> creative_;
    std::uint64_t generation_ = 0;
    bool impressionPending_ = false;
};

}  // namespace platform
