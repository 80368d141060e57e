#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Ads/AdError.h"
#include "Platform/Ads/ConsentRequestParameters.h"

namespace platform {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
// The person's answer on the consent form.
enum class ConsentAnswer { Consent, DoNotConsent };
enum class ConsentFormStatus { Unknown, Available, Unavailable };

// What the consent form says, from `Ads/consent_form.json` of the main bundle:
// {"title": "...", "message": "..."}; both required.
struct ConsentFormContent {
    std::string title;
    std::string message;
};

// The consent information of the process: whether consent is required (the deployment
// setting "AdConsentRequired", true unless it is "false"; a debug geography overrides
// it), the person's answer and whether ads may be requested. The answer is kept in
// `ads-consent.json` of the data folder, written atomically, so it holds across launches;
// an unreadable file is set aside with a console line and counts as no answer.
// Main thread only; completions run later on the main queue.
class ConsentInformation {
public:
    static constexpr const char* kErrorDomain = "com.zarvish.ads.consent";
    static constexpr int kFormUnavailableCode = 1;
    static constexpr int kFormNotPresentableCode = 2;

    [[nodiscard]] static ConsentInformation& shared();

    using Completion = std::function<void(std::optional<AdError>)>;

    // Works out whether consent is required and reads the consent form. A missing or
    // malformed form file fails the update (the status stays as it was).
    void requestConsentInfoUpdate(const ConsentRequestParameters& parameters, Completion completion);

    [[nodiscard]] ConsentStatus consentStatus() const { return status_; }
    [[nodiscard]] ConsentFormStatus formStatus() const { return formStatus_; }
    // Ads may be requested once the person answered (either way) or consent is not required.
    [[nodiscard]] bool canRequestAds() const;
    // Only an answer of "Consent", or no consent being required, allows personalised ads.
    [[nodiscard]] bool allowsPersonalizedAds() const;
    [[nodiscard]] const std::optional<ConsentAnswer>& answer() const { return answer_; }
    [[nodiscard]] const std::optional<ConsentFormContent>& formContent() const { return form_; }

    // Stores the person's answer (the consent form calls this).
    void storeAnswer(ConsentAnswer answer);
    // Forgets the stored answer (the person may be asked again).
    void reset();

    [[nodiscard]] static std::filesystem::path storeFile();

private:
    ConsentInformation();

    std::optional<ConsentAnswer> answer_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    ConsentFormStatus formStatus_ = ConsentFormStatus::Unknown;
    std::optional<ConsentFormContent> form_;
};

}  // namespace platform
