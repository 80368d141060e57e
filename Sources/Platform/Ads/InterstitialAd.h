#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Ads/AdError.h"
#include "Platform/Ads/AdRequest.h"
#include "Platform/Ads/FullScreenPresentingAd.h"

namespace platform {

// A full-screen ad shown at a natural break, presented from a screen.
class InterstitialAd final : public FullScreenPresentingAd {
public:
    using Completion = std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error)>;

    // Loads an interstitial for `adUnitID`; `completion` runs later on the main queue,
    // exactly once, with the ad or with the error.
    static void load(const std::string& adUnitID, const AdRequest& request, Completion completion);

    // Presents the ad above everything, from `rootViewController` (which must be on screen).
    void present(ViewController* rootViewController) { presentFrom(rootViewController); }

    explicit InterstitialAd(AdCreative creative) : FullScreenPresentingAd(std::move(creative)) {}
};

}  // namespace platform
