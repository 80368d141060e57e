#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Ads/AdError.h"
#include "Platform/Ads/AdRequest.h"
#include "Platform/Ads/FullScreenPresentingAd.h"

namespace platform {

// A full-screen ad shown when the person comes back to the application; it is presented
// in the key window, not from a screen of the caller's choosing.
class AppOpenAd final : public FullScreenPresentingAd {
public:
    using Completion = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;

    // Loads an app-open ad for `adUnitID`; `completion` runs later on the main queue,
    // exactly once, with the ad or with the error.
    static void load(const std::string& adUnitID, const AdRequest& request, Completion completion);

    // Presents the ad above everything in the key window.
    void present() { presentFrom(nullptr); }

    explicit AppOpenAd(AdCreative creative) : FullScreenPresentingAd(std::move(creative)) {}
};

}  // namespace platform
