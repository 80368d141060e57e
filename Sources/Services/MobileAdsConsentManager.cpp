/*
 * Asks for a consent update and, if that succeeds, passes on to the consent form. The caller's
 * completion travels through both steps: the update's failure ends the chain at once, otherwise
 * the form step receives the completion.
 */
#include "Services/MobileAdsConsentManager.h"

#include "Platform/Ads/ConsentForm.h"
#include "Platform/Ads/ConsentInformation.h"

MobileAdsConsentManager& MobileAdsConsentManager::shared()
{
    static MobileAdsConsentManager manager;
    return manager;
}

void MobileAdsConsentManager::requestConsent(const std::shared_ptr<platform::ViewController>& screen,
                                             std::function<void(std::optional<platform::AdError>)> completion)
{
    platform::ConsentRequestParameters parameters;
    parameters.debugSettings = platform::ConsentDebugSettings{};
    const std::weak_ptr<platform::ViewController> weakScreen = screen;
    platform::ConsentInformation::shared().requestConsentInfoUpdate(
        parameters, [weakScreen, completion = std::move(completion)](std::optional<platform::AdError> error) {
            if (error) {
                completion(error);
                return;
            }
            // The screen may have gone while the update ran, in which case presenting.get() is
            // null. Otherwise the lock keeps it alive for the duration of this call.
            const auto presenting = weakScreen.lock();
            platform::ConsentForm::loadAndPresentIfRequired(presenting.get(), completion);
        });
}
