#include "Platform/Ads/ConsentInformation.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
// Applies to both the stored answer and the bundled form.
constexpr std::size_t kMaximumFileBytes = 64 * 1024;
constexpr const char* kConsent = "consent";
constexpr const char* kDoNotConsent = "do_not_consent";

// Matches the two texts exactly. No return follows member.fail, so that call must not come back.
// The "time" member written by storeAnswer is not read.
ConsentAnswer decodeAnswer(const JsonReader& reader)
{
    const auto member = reader["answer"];
    const auto text = member.string();
    if (text == kConsent) return ConsentAnswer::Consent;
    if (text == kDoNotConsent) return ConsentAnswer::DoNotConsent;
    member.fail("\"consent\" or \"do_not_consent\"");
}

ConsentFormContent decodeForm(const JsonReader& reader)
{
    return {reader["title"].string(), reader["message"].string()};
}

bool consentRequired(const ConsentRequestParameters& parameters)
{
    if (parameters.debugSettings) {
        if (parameters.debugSettings->geography == DebugGeography::EEA) return true;
        if (parameters.debugSettings->geography == DebugGeography::NotEEA) return false;
    }
    // Without a deciding geography the setting counts, and only the exact text "false" turns the
    // requirement off; "False" or "0" still requires consent.
    return DeploymentSettings::string("AdConsentRequired", "true") != "false";
}
}  // namespace

ConsentInformation& ConsentInformation::shared()
{
    // The constructor is private, so make_shared could not reach it.
    return SharedInstances::get<ConsentInformation>(
        [] { return std::shared_ptr<ConsentInformation>(new ConsentInformation()); });
}

std::filesystem::path ConsentInformation::storeFile()
{
    return AppPaths::dataDirectory() / "ads-consent.json";
}

ConsentInformation::ConsentInformation()
{
    const auto file = storeFile();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return;
    const auto text = readFile(file, kMaximumFileBytes);
    // A file that cannot be read becomes a decoding error too, so both kinds of failure take the
    // path below.
    auto decoded = text ? decodeJson(*text, decodeAnswer) : Decoded<ConsentAnswer>(DecodingError{"unreadable"});
    if (decoded) {
        answer_ = decoded.value();
        // A restored answer makes canRequestAds() true from launch, before an update has run.
        status_ = ConsentStatus::Obtained;
        return;
    }
    auto aside = file;
    aside += ".unreadable";
    std::filesystem::rename(file, aside, error);
    Console::print("Ads: the stored consent answer cannot be read (" + decoded.error().description +
                   "); it was set aside as " + aside.filename().string() + " and the person will be asked again");
}

void ConsentInformation::requestConsentInfoUpdate(const ConsentRequestParameters& parameters, Completion completion)
{
    // The form is read even when an answer exists. A failure changes formStatus_ but leaves
    // status_ and any form read earlier as they were.
    std::optional<AdError> failure;
    const auto formFile = Bundle::main().root() / "Ads" / "consent_form.json";
    const auto contents = readFile(formFile, kMaximumFileBytes);
    if (!contents) {
        failure =
            AdError{kErrorDomain, kFormUnavailableCode, "the consent form is missing (" + formFile.string() + ")"};
    } else if (auto form = decodeJson(*contents, decodeForm); !form) {
        failure =
            AdError{kErrorDomain, kFormUnavailableCode, "the consent form cannot be read: " + form.error().description};
    } else {
        form_ = form.value();
    }
    if (failure) {
        formStatus_ = ConsentFormStatus::Unavailable;
    } else {
        formStatus_ = ConsentFormStatus::Available;
        if (answer_) {
            status_ = ConsentStatus::Obtained;
        } else {
            status_ = consentRequired(parameters) ? ConsentStatus::Required : ConsentStatus::NotRequired;
        }
    }
    MainQueue::main().post([completion = std::move(completion), failure] { completion(failure); });
}

// Unknown refuses as Required does, so without a stored answer an update must succeed first.
bool ConsentInformation::canRequestAds() const
{
    return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired;
}

bool ConsentInformation::allowsPersonalizedAds() const
{
    // The answer goes first: after "do not consent" the status is Obtained, so ads may be
    // requested, but not personalised ones.
    if (answer_) return *answer_ == ConsentAnswer::Consent;
    return status_ == ConsentStatus::NotRequired;
}

void ConsentInformation::storeAnswer(ConsentAnswer answer)
{
    answer_ = answer;
    status_ = ConsentStatus::Obtained;
    const nlohmann::json stored = {{"answer", answer == ConsentAnswer::Consent ? kConsent : kDoNotConsent},
                                   {"time", Clock::current().wallSeconds()}};
    std::string error;
    if (savesFiles() && !writeFileAtomically(storeFile(), stored.dump() + "\n", &error)) {
        Console::print("Ads: the consent answer could not be stored: " + error);
    }
}

void ConsentInformation::reset()
{
    answer_.reset();
    // Ads are refused again until the next update settles the status. The form content already
    // read is kept.
    status_ = ConsentStatus::Unknown;
    std::error_code error;
    std::filesystem::remove(storeFile(), error);
}

}  // namespace platform
