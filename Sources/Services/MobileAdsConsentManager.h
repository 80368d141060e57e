#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Ads/AdError.h"
#include "Platform/UI/Screens/ViewController.h"

// Wraps the consent request of the ads SDK's consent library: an update of the consent
// information with fresh parameters (and empty debug settings), then the consent form
// from `screen` when the library requires one. One shared instance; it keeps nothing.
class MobileAdsConsentManager {
public:
    [[nodiscard]] static MobileAdsConsentManager& shared();

    // `completion` runs exactly once, on the main queue: with the update's error, or with
    // the form's error, if any (none when no form was needed or the person answered).
    // The screen is observed, not owned.
    void requestConsent(const std::shared_ptr<platform::ViewController>& screen,
                        std::function<void(std::optional<platform::AdError>)> completion);
};
