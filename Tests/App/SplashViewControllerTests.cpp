/*
 * Runs the splash screen on a stage with a controllable clock and checks how its two conditions
 * combine: the countdown must have ended and the consent question must be answered before the home
 * replaces it as the window's root. The tests vary the order of the two, and also cover an answer
 * stored earlier and a consent request that fails. Results are read from the label, the root
 * controller and the captured console lines.
 */
#include <gtest/gtest.h>

#include "App/SplashViewController.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Support/AdsStage.h"
#include "Support/ResourceFolder.h"

namespace {

// Counts whole-line matches, so a repeated message shows up as 2 and fails the checks for exactly
// one.
std::size_t countLine(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

class SplashViewControllerTests : public ::testing::Test {
protected:
    // Stored answers and replaced resources must be in place before this call, since the splash
    // can act on them as soon as the due tasks run.
    std::shared_ptr<SplashViewController> showSplash()
    {
        splash = std::make_shared<SplashViewController>();
        stage.fixture.setRoot(splash);
        stage.fixture.runDueTasks();
        return splash;
    }

    [[nodiscard]] std::string label() const
    {
        auto* view = stage.fixture.findById("splashScreenLabel");
        return view ? testing_support::ScreenFixture::textOf(*view) : std::string();
    }

    // Whether the window's root is now the home, in a navigation container.
    [[nodiscard]] bool homeIsRoot()
    {
        // The cast gives null while the splash itself is still the root, which makes the result
        // false.
        auto* navigation =
            dynamic_cast<platform::NavigationController*>(platform::rootViewController(stage.fixture.window()));
        return navigation && navigation->viewControllers().front()->typeName() == "TabBarViewController";
    }

    void answerConsent()
    {
        auto* consent = stage.fixture.findById("consentButton");
        ASSERT_NE(consent, nullptr) << "the consent form is on screen";
        stage.fixture.tap(*consent);
    }

    AdsStage stage;
    std::shared_ptr<SplashViewController> splash;
};

TEST_F(SplashViewControllerTests, TheCountdownReadsFiveToOneThenDone)
{
    showSplash();
    // Seven readings: one at once, then one after each of six seconds. Five to one fall at 0 to 4
    // s, Done. at 5 s, and the last shows that the label stays there.
    std::vector<std::string> texts{label()};
    for (int tick = 0; tick < 6; ++tick) {
        stage.fixture.advance(1000);
        texts.push_back(label());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"App is done loading in: 5", "App is done loading in: 4",
                                               "App is done loading in: 3", "App is done loading in: 2",
                                               "App is done loading in: 1", "Done.", "Done."}));
}

TEST_F(SplashViewControllerTests, AnAnswerBeforeTheEndOfTheCountdownHandsOverWhenItEnds)
{
    showSplash();
    stage.fixture.advance(1000);
    answerConsent();
    stage.fixture.advance(1000);
    EXPECT_EQ(platform::rootViewController(stage.fixture.window()), splash.get()) << "the countdown still runs";
    EXPECT_EQ(countLine(stage.console.lines(), "Start preloading app open ad."), 1u) << "ads start after the answer";
    // Two seconds have passed, so this reaches the end of the countdown at 5 s; the further second
    // leaves time for the change of root.
    stage.fixture.advance(3000);
    stage.fixture.advance(1000);
    EXPECT_TRUE(homeIsRoot());
    // The fixture still holds the splash, so the delegate cannot have expired merely because the
    // splash was destroyed.
    EXPECT_TRUE(AppOpenAdService::shared().appOpenAdServiceDelegate.expired());
}

TEST_F(SplashViewControllerTests, AnAnswerAfterTheCountdownHandsOverAtOnce)
{
    showSplash();
    stage.fixture.advance(6000);
    EXPECT_EQ(label(), "Done.");
    EXPECT_EQ(platform::rootViewController(stage.fixture.window()), splash.get())
        << "the countdown itself does not hand over";
    answerConsent();
    stage.fixture.advance(1500);
    EXPECT_TRUE(homeIsRoot());
}

TEST_F(SplashViewControllerTests, AnEarlierAnswerStartsAdsAtOnceAndOnlyOnce)
{
    platform::ConsentInformation::shared().storeAnswer(platform::ConsentAnswer::Consent);
    showSplash();
    // Checked before the clock is advanced; the second later on gives the consent request time to
    // complete, and the count must still be 1.
    EXPECT_EQ(countLine(stage.console.lines(), "Start preloading app open ad."), 1u)
        << "started without waiting for the consent answer";
    EXPECT_TRUE(platform::MobileAds::shared().isStarted());
    stage.fixture.advance(1000);
    EXPECT_EQ(countLine(stage.console.lines(), "Start preloading app open ad."), 1u)
        << "the completion starts nothing again";
    EXPECT_EQ(countLine(stage.console.lines(), "Preload App Open: successfully."), 1u);
    EXPECT_EQ(stage.fixture.findById("consentButton"), nullptr) << "no form for an answered question";
}

TEST_F(SplashViewControllerTests, AFailedConsentRequestPrintsTheErrorAndStartsNothing)
{
    // Created before the splash so that the consent request looks in this folder, whose path the
    // expected error line contains.
    ResourceFolder resources;  // no consent form in it
    showSplash();
    stage.fixture.advance(1000);
    EXPECT_EQ(countLine(stage.console.lines(), "Error: the consent form is missing (" +
                                                   (resources.path() / "Ads" / "consent_form.json").string() + ")"),
              1u);
    EXPECT_EQ(countLine(stage.console.lines(), "Start preloading app open ad."), 0u);
    EXPECT_FALSE(platform::MobileAds::shared().isStarted());
}

}  // namespace
