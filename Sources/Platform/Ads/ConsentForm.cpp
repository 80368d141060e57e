/*
 * Decides whether the consent form must be shown, shows it, and reports the end through one
 * completion. Consent status, form content and the answer live in ConsentInformation, whose update
 * has to run first for a form to be required.
 */
#include "Platform/Ads/ConsentForm.h"

#include <memory>

#include "Platform/Ads/ConsentFormViewController.h"
#include "Platform/Ads/ConsentInformation.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

void ConsentForm::loadAndPresentIfRequired(ViewController* screen, Completion completion)
{
    auto& information = ConsentInformation::shared();
    // Moves the completion out, so each path may call this once and must then return.
    auto answerLater = [&completion](std::optional<AdError> error) {
        MainQueue::main().post([completion = std::move(completion), error] { completion(error); });
    };
    if (information.consentStatus() != ConsentStatus::Required) {
        answerLater(std::nullopt);
        return;
    }
    if (!information.formContent()) {
        answerLater(AdError{ConsentInformation::kErrorDomain, ConsentInformation::kFormUnavailableCode,
                            "the consent form is not available"});
        return;
    }
    if (!screen || !screen->viewIfLoaded() || !screen->viewIfLoaded()->window() || screen->presentedViewController()) {
        answerLater(AdError{ConsentInformation::kErrorDomain, ConsentInformation::kFormNotPresentableCode,
                            "the consent form cannot be presented from this screen"});
        return;
    }
    auto form = std::make_shared<ConsentFormViewController>(*information.formContent());
    // The form owns onAnswer, so a strong pointer in it would keep the form alive for good.
    const std::weak_ptr<ConsentFormViewController> weakForm = form;
    form->onAnswer = [weakForm, completion = std::move(completion)](ConsentAnswer answer) {
        // Stored before the dismissal, so the completion already sees the new status. It waits for
        // the dismissal to end, or runs at once if the form is gone.
        ConsentInformation::shared().storeAnswer(answer);
        auto shown = weakForm.lock();
        if (!shown) {
            completion(std::nullopt);
            return;
        }
        shown->dismiss(Animated::Yes, [completion] { completion(std::nullopt); });
    };
    screen->present(form, Animated::Yes);
}

}  // namespace platform
