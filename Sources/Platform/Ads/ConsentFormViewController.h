#pragma once

#include <functional>
#include <memory>

#include "Platform/Ads/ConsentInformation.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

// The consent form: a card over the dimmed screen with the form's title and message and
// two answers, "Consent" (accessibility id "consentButton") and "Do not consent"
// ("doNotConsentButton"). `onAnswer` runs once, with the answer tapped; the owner
// stores it and dismisses the form.
class ConsentFormViewController final : public ViewController {
public:
    explicit ConsentFormViewController(ConsentFormContent content);

    [[nodiscard]] std::string typeName() const override { return "ConsentFormViewController"; }

    std::function<void(ConsentAnswer)> onAnswer;

protected:
    void viewDidLoad() override;

private:
    void answer(ConsentAnswer answer);

    ConsentFormContent content_;
    bool answered_ = false;
};

}  // namespace platform
