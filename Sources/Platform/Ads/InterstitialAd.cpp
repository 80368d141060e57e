/*
 * Asks MobileAds for an interstitial creative and turns the result into one of two outcomes for
 * the completion: a new shared ad without an error, or a null ad with the error.
 */
#include "Platform/Ads/InterstitialAd.h"

#include "Platform/Ads/MobileAds.h"

namespace platform {

void InterstitialAd::load(const std::string& adUnitID, const AdRequest& request, Completion completion)
{
    MobileAds::shared().load(
        AdFormat::Interstitial, adUnitID, request, [completion = std::move(completion)](AdLoadResult result) {
            if (auto* error = std::get_if<AdError>(&result)) {
                completion(nullptr, *error);
            } else {
                completion(std::make_shared<InterstitialAd>(std::get<AdCreative>(std::move(result))), std::nullopt);
            }
        });
}

}  // namespace platform
