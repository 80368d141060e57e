/*
 * Checks how a consent answer is asked for, stored and turned into permission to request ads, and
 * how the tracking status follows the deployment settings. The tests run an update first, then
 * present the form if it is required, and read the outcome from the shared ConsentInformation. The
 * answer also lives in a file, so a new launch is imitated by resetting the shared instances while
 * the data folder stays. Callbacks arrive through the main queue, which the fixture has to run
 * before a result can be read.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Platform/Ads/ConsentForm.h"
#include "Platform/Ads/ConsentInformation.h"
#include "Platform/Ads/TrackingManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/ResourceFolder.h"
#include "Support/ScreenFixture.h"

namespace {
using platform::AdError;
using platform::ConsentAnswer;
using platform::ConsentInformation;
using platform::ConsentStatus;

class ConsentInformationTests : public ::testing::Test {
protected:
    // Shared instances and deployment settings outlive a test, so both are put back here. TearDown
    // runs before the members below are destroyed, so the data folder still exists during the
    // reset.
    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        platform::DeploymentSettings::load(platform::Bundle::main());
    }

    // The outer optional tells whether the callback ran, the inner one whether it brought an
    // error. A callback that never comes is recorded as a failure, yet the return value is then
    // std::nullopt, the same as for success. The lambda refers to a local, so the queue is run
    // before returning.
    std::optional<AdError> update(platform::ConsentRequestParameters parameters = {})
    {
        std::optional<std::optional<AdError>> result;
        ConsentInformation::shared().requestConsentInfoUpdate(parameters, [&](auto error) { result = error; });
        fixture.runDueTasks();
        EXPECT_TRUE(result.has_value());
        return result.value_or(std::nullopt);
    }

    // Gives each test a data folder of its own, so no answer stored by another test is found.
    IsolatedDataFolder data;
    testing_support::ScreenFixture fixture;
    platform::ConsoleCapture console;
};

TEST_F(ConsentInformationTests, TheFormAsksOnceAndTheAnswerHoldsAcrossLaunches)
{
    auto screen = std::make_shared<platform::ViewController>();
    fixture.setRoot(screen);
    EXPECT_FALSE(ConsentInformation::shared().canRequestAds());
    EXPECT_EQ(update(), std::nullopt);
    EXPECT_EQ(ConsentInformation::shared().consentStatus(), ConsentStatus::Required);
    // Knowing that consent is required is not enough; ads stay blocked until the person has
    // answered.
    EXPECT_FALSE(ConsentInformation::shared().canRequestAds());

    std::optional<std::optional<AdError>> answered;
    platform::ConsentForm::loadAndPresentIfRequired(screen.get(), [&](auto error) { answered = error; });
    fixture.advance(1000);
    ASSERT_NE(fixture.findByText("Consent"), nullptr);
    ASSERT_NE(fixture.findById("doNotConsentButton"), nullptr);
    EXPECT_FALSE(answered.has_value()) << "the form waits for the person";
    fixture.tap(*fixture.findById("doNotConsentButton"));
    fixture.advance(1000);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, std::nullopt);
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "the form has gone";
    EXPECT_TRUE(ConsentInformation::shared().canRequestAds()) << "either answer lets ads be requested";
    EXPECT_FALSE(ConsentInformation::shared().allowsPersonalizedAds());
    // The refusal must reach the disk, because the second half of the test depends on the file
    // alone.
    EXPECT_NE(platform::readFile(ConsentInformation::storeFile(), 1 << 20).value_or("").find("do_not_consent"),
              std::string::npos);

    // A later launch knows the answer before any update, and asks no more.
    platform::SharedInstances::resetForTesting();
    EXPECT_TRUE(ConsentInformation::shared().canRequestAds());
    EXPECT_EQ(update(), std::nullopt);
    EXPECT_EQ(ConsentInformation::shared().consentStatus(), ConsentStatus::Obtained);
    std::optional<std::optional<AdError>> again;
    // The callback still comes when no form is needed, so a caller can wait for it in either case.
    platform::ConsentForm::loadAndPresentIfRequired(screen.get(), [&](auto error) { again = error; });
    fixture.advance(1000);
    EXPECT_TRUE(again.has_value());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ConsentInformationTests, ConsentThatIsNotRequiredAllowsAdsWithoutAForm)
{
    // With the requirement switched off, ads and personalisation are allowed without any stored
    // answer. The debug geography in the second request then turns the status back to Required,
    // although the setting still says "false".
    platform::DeploymentSettings::load(platform::Bundle::main(), {{"AdConsentRequired", "false"}});
    EXPECT_EQ(update(), std::nullopt);
    EXPECT_EQ(ConsentInformation::shared().consentStatus(), ConsentStatus::NotRequired);
    EXPECT_TRUE(ConsentInformation::shared().canRequestAds());
    EXPECT_TRUE(ConsentInformation::shared().allowsPersonalizedAds());

    platform::ConsentRequestParameters eea;
    eea.debugSettings = platform::ConsentDebugSettings{{}, platform::DebugGeography::EEA};
    EXPECT_EQ(update(eea), std::nullopt);
    EXPECT_EQ(ConsentInformation::shared().consentStatus(), ConsentStatus::Required) << "the debug geography wins";
}

TEST_F(ConsentInformationTests, AMissingOrMalformedFormFailsTheUpdate)
{
    for (const char* form : {"", "{\"title\": \"Only a title\"}"}) {
        // Created anew in each pass, so a form from one pass cannot serve the next. The file is
        // written only if the text has a first character; otherwise the folder has no form at all.
        // The second text is valid JSON but has only a title.
        ResourceFolder resources;
        if (*form) resources.write("Ads/consent_form.json", form);
        const auto error = update();
        ASSERT_TRUE(error.has_value()) << form;
        EXPECT_EQ(error->domain, ConsentInformation::kErrorDomain);
        EXPECT_EQ(error->code, ConsentInformation::kFormUnavailableCode);
        EXPECT_FALSE(ConsentInformation::shared().canRequestAds());
        // Drops the instance that has just failed, so the next pass starts from a fresh one.
        platform::SharedInstances::resetForTesting();
    }
}

TEST_F(ConsentInformationTests, AnUnreadableStoredAnswerIsSetAsideAndAskedAgain)
{
    // The text lacks its closing brace. It has to be on disk before the first call to shared() in
    // this test, which is where the stored answer gets read.
    platform::writeFileAtomically(ConsentInformation::storeFile(), "{\"answer\": 42");
    EXPECT_FALSE(ConsentInformation::shared().canRequestAds());
    EXPECT_EQ(console.lines().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the message open.
    EXPECT_EQ(console.lines().front().rfind("Ads: the stored consent answer cannot be read", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "ads-consent.json.unreadable"));
    // Setting the bad file aside must not prevent a new answer from being stored and used.
    ConsentInformation::shared().storeAnswer(ConsentAnswer::Consent);
    EXPECT_TRUE(ConsentInformation::shared().allowsPersonalizedAds());
}

TEST_F(ConsentInformationTests, TrackingIsDeniedUnlessTheDeploymentSaysOtherwise)
{
    using platform::TrackingAuthorizationStatus;
    for (const auto& [setting, expected] : std::vector<std::pair<std::string, TrackingAuthorizationStatus>>{
             {"", TrackingAuthorizationStatus::Denied},
             {"authorized", TrackingAuthorizationStatus::Authorized},
             {"restricted", TrackingAuthorizationStatus::Restricted},
             {"notDetermined", TrackingAuthorizationStatus::NotDetermined}}) {
        std::map<std::string, std::string> overrides;
        // The override is added only for a non-empty setting, so the first pass runs on the
        // bundle's own settings and expects Denied.
        if (!setting.empty()) overrides["TrackingAuthorization"] = setting;
        platform::DeploymentSettings::load(platform::Bundle::main(), overrides);
        std::optional<TrackingAuthorizationStatus> status;
        platform::TrackingManager::requestTrackingAuthorization([&](auto answer) { status = answer; });
        EXPECT_FALSE(status.has_value()) << "answered later, on the main queue";
        fixture.runDueTasks();
        // An empty optional equals no status, so this also fails if the callback never came.
        EXPECT_EQ(status, expected) << setting;
    }
}

}  // namespace
