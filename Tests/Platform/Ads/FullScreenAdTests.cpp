#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Platform/Ads/AppOpenAd.h"
#include "Platform/Ads/ConsentInformation.h"
#include "Platform/Ads/FullScreenAdViewController.h"
#include "Platform/Ads/InterstitialAd.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Ads/VastFixtures.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Telemetry/AnalyticsClient.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/LocalHttpServer.h"
#include "Support/ScreenFixture.h"

namespace {
using namespace std::chrono_literals;
using platform::AdError;
using platform::FullScreenPresentingAd;

// Turns each callback into a line of text in order of arrival, so a test can compare the last
// event, including the reason for a failure, with a plain string.
class RecordingDelegate final : public platform::FullScreenContentDelegate {
public:
    void adWillPresentFullScreenContent(FullScreenPresentingAd&) override { events.push_back("will present"); }
    void adDidDismissFullScreenContent(FullScreenPresentingAd&) override { events.push_back("dismissed"); }
    void adDidFailToPresentFullScreenContent(FullScreenPresentingAd&, const AdError& error) override
    {
        events.push_back("failed: " + error.localizedDescription);
    }
    std::vector<std::string> events;
};

class FullScreenAdTests : public ::testing::Test {
protected:
    // Recording is on before any ad appears, so that a click is noted as an opened URL.
    void SetUp() override
    {
        platform::RecordingServices::shared().setRecording(true);
        fixture.setRoot(screen);
    }
    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        platform::DeploymentSettings::load(platform::Bundle::main());
    }

    // The flag is separate from the pointer because a failed load also ends with the callback,
    // only with a null ad; waiting on the pointer alone would use up the full five seconds. The
    // delegate is attached before the ad is returned, so it is in place when the test presents it.
    // Callers get null if loading fails.
    std::shared_ptr<platform::InterstitialAd> loadInterstitial(const std::string& unit = "house-interstitial")
    {
        std::shared_ptr<platform::InterstitialAd> loaded;
        bool done = false;
        platform::InterstitialAd::load(unit, {}, [&](auto ad, auto) {
            loaded = std::move(ad);
            done = true;
        });
        EXPECT_TRUE(fixture.queue().runUntil([&] { return done; }, 5s));
        if (loaded) loaded->fullScreenContentDelegate = delegate;
        return loaded;
    }

    IsolatedDataFolder data;
    testing_support::ScreenFixture fixture;
    std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
    // Held by the fixture for the whole test and given to every ad from loadInterstitial, so
    // events from several ads land in one list.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// The call to action leaves the machine through the one edge every address takes, and an
// address the desktop does not take gets its console line.
TEST_F(FullScreenAdTests, TheCallToActionOpensItsAddressThroughTheUrlOpener)
{
    platform::RecordingServices::shared().setRecording(false);
    for (const bool taken : {true, false}) {
        std::vector<std::string> opened;
        platform::UrlOpener::shared().setHandler([&](const std::string& url) {
            opened.push_back(url);
            return taken;
        });
        auto ad = loadInterstitial();
        ASSERT_NE(ad, nullptr);
        ad->present(screen.get());
        fixture.advance(1000);
        platform::ConsoleCapture console;
        fixture.tap(*fixture.findById("adCallToActionButton"));
        fixture.advance(0);
        EXPECT_EQ(opened, std::vector<std::string>{ad->creative().clickThrough});
        EXPECT_EQ(console.contains("Ads: could not open " + ad->creative().clickThrough), !taken);
        fixture.tap(*fixture.findById("adCloseButton"));
        fixture.advance(1000);
    }
}

TEST_F(FullScreenAdTests, TheAdScreenShowsTheCreativeWholeAndClosesWithItsButtonOrEscape)
{
    // Each pass loads a new ad, since an ad can be presented only once. The event list is not
    // cleared between passes, hence the checks on its last entry.
    for (const bool escape : {false, true}) {
        auto ad = loadInterstitial();
        ASSERT_NE(ad, nullptr);
        ad->present(screen.get());
        fixture.advance(1000);
        EXPECT_EQ(delegate->events.back(), "will present");

        auto* image = dynamic_cast<platform::ImageView*>(fixture.findById("adCreativeImage"));
        ASSERT_NE(image, nullptr);
        const auto fitted = image->imageRect();
        const auto natural = ad->creative().image.size();
        // Equal width-to-height ratios rule out stretching, and the two limits below rule out
        // cropping. A 200 by 100 picture in a 300 by 300 view could be drawn at 300 by 150, ratio
        // 2 both times, but not at 300 by 300.
        EXPECT_NEAR(fitted.size.width / fitted.size.height, natural.width / natural.height, 0.01) << "no distortion";
        EXPECT_LE(fitted.size.width, image->bounds().size.width + 0.01);
        EXPECT_LE(fitted.size.height, image->bounds().size.height + 0.01);
        EXPECT_EQ(testing_support::ScreenFixture::textOf(*fixture.findById("adHeadlineLabel")),
                  ad->creative().headline);

        // A click leaves the ad on screen, so it can still be closed in the steps that follow.
        fixture.tap(*fixture.findById("adCallToActionButton"));
        EXPECT_EQ(platform::RecordingServices::shared().openedUrls.back(), ad->creative().clickThrough);

        if (escape) {
            EXPECT_TRUE(fixture.key(platform::Key::Escape));
        } else {
            fixture.tap(*fixture.findById("adCloseButton"));
        }
        fixture.advance(1000);
        EXPECT_EQ(delegate->events.back(), "dismissed");
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        // The key press counts as handled only while the ad is showing; afterwards nothing may
        // still claim it.
        EXPECT_FALSE(fixture.key(platform::Key::Escape)) << "Escape goes with the ad";
    }
    const auto events = platform::AnalyticsClient::readLog();
    // Two passes with an impression and a click each make four; closing adds nothing to the log.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "ad_impression");
    EXPECT_EQ(events[1].name, "ad_click");
    EXPECT_EQ(events[1].parameters.at("format"), "interstitial");
}

TEST_F(FullScreenAdTests, AnAdGoesAboveAnAlertAndASecondOneFailsToPresent)
{
    auto alert = std::make_shared<platform::AlertController>("Quit Game", "Do you want to quit the game?");
    alert->addAction({"No", platform::AlertActionStyle::Cancel, {}});
    screen->present(alert, platform::Animated::No);
    fixture.advance(500);

    // Both are loaded before either is shown, so the second fails because of what is on screen and
    // not for want of an ad.
    auto first = loadInterstitial();
    auto second = loadInterstitial();
    first->present(screen.get());
    fixture.advance(1000);
    // The ad is asked to present from the root screen, which already shows the alert, and so it
    // goes on top of the alert instead.
    EXPECT_EQ(alert->presentedViewController()->typeName(), "FullScreenAdViewController");

    second->present(screen.get());
    // A refusal involves no animation, so running the due tasks is enough to deliver it.
    fixture.runDueTasks();
    EXPECT_EQ(delegate->events.back(), "failed: another full-screen ad is on screen");

    fixture.tap(*fixture.findById("adCloseButton"));
    fixture.advance(1000);
    // The screen is free again, so the reason changes: this ad has been used up. The alert
    // underneath must survive both the closing and the refusal.
    first->present(screen.get());
    fixture.runDueTasks();
    EXPECT_EQ(delegate->events.back(), "failed: this ad was presented already; load a new one");
    EXPECT_EQ(screen->presentedViewController(), alert.get()) << "the alert is still there";
}

TEST_F(FullScreenAdTests, AnAdServerAdReportsToItsTrackersAndAsksWithoutAPersonalProfile)
{
    testsupport::LocalHttpServer server;
    // The responses must be registered before the load starts. The document is filled with the
    // server's own address, so its image and tracker links lead back to this server.
    server.setResponse("/vast", vast_fixtures::answer(vast_fixtures::document("nonlinear.xml", server.url(""))));
    server.setResponse("/images/full.svg", vast_fixtures::answer(vast_fixtures::read("full.svg"), "image/svg+xml"));
    server.setResponse("/track/impression", testsupport::LocalHttpServer::Response::withStatus(204));
    server.setResponse("/track/click", testsupport::LocalHttpServer::Response::withStatus(204));
    platform::DeploymentSettings::load(platform::Bundle::main(), {{"AdServerURL", server.url("/vast")}});
    // Stored before the load, because the answer shapes the request itself: a refusal adds npa=1
    // to its target.
    platform::ConsentInformation::shared().storeAnswer(platform::ConsentAnswer::DoNotConsent);

    std::shared_ptr<platform::AppOpenAd> ad;
    bool done = false;
    platform::AppOpenAd::load("server-unit", {}, [&](auto loaded, auto) {
        ad = std::move(loaded);
        done = true;
    });
    ASSERT_TRUE(fixture.queue().runUntil([&] { return done; }, 5s));
    ASSERT_NE(ad, nullptr);
    EXPECT_NE(server.requests().front().target.find("npa=1"), std::string::npos) << "\"Do not consent\" asks npa=1";

    ad->present();
    fixture.advance(1000);
    // Tracker calls travel over a real connection, so the test runs the queue until the server has
    // counted the request instead of merely advancing the fixture.
    ASSERT_TRUE(fixture.queue().runUntil([&] { return server.requestCount("/track/impression") == 1; }, 5s));
    fixture.tap(*fixture.findById("adCallToActionButton"));
    ASSERT_TRUE(fixture.queue().runUntil([&] { return server.requestCount("/track/click") == 1; }, 5s));
    EXPECT_EQ(platform::RecordingServices::shared().openedUrls,
              std::vector<std::string>{"https://store.example.com/app/6450000103"});
    // The counterpart of the house ads in the first test, which do write to this log.
    EXPECT_TRUE(platform::AnalyticsClient::readLog().empty()) << "ad server ads report to their own trackers";
}

}  // namespace

namespace {

// The longest caption of the catalogue, which takes two lines on the compact screen.
TEST(FullScreenAdLayoutTests, TheCaptionKeepsItsLinesClearOfTheButtonOnEverySize)
{
    for (const char* device : {"tall", "compact"}) {
        SCOPED_TRACE(device);
        testing_support::ScreenFixture fixture(*platform::DevicePreset::named(device));
        auto screen = std::make_shared<platform::ViewController>();
        fixture.setRoot(screen);
        platform::AdCreative creative;
        creative.format = platform::AdFormat::Interstitial;
        creative.image = platform::Image::fromFile(platform::Bundle::main().root() / "Ads/house_full_charades.svg");
        creative.headline = "Fizzlebrook Charades: Act it out. Guess it fast.";
        creative.callToAction = "Get it free";
        creative.clickThrough = "https://ads.test/charades";
        screen->present(std::make_shared<platform::FullScreenAdViewController>(creative), platform::Animated::No);
        fixture.advance(1000);

        auto* caption = dynamic_cast<platform::Label*>(fixture.findById("adHeadlineLabel"));
        const auto* button = fixture.findById("adCallToActionButton");
        const auto* image = fixture.findById("adCreativeImage");
        ASSERT_TRUE(caption && button && image);
        const auto inWindow = [](const platform::View& view) { return view.convertRectToWindow(view.bounds()); };
        const platform::Rect text = inWindow(*caption);
        EXPECT_GE(text.height() + 0.01, caption->intrinsicContentSizeForWidth(text.width()).height)
            << "every line of the caption has its room";
        EXPECT_LE(text.maxY(), inWindow(*button).minY()) << "the caption runs into the button";
        EXPECT_LE(inWindow(*image).maxY(), text.minY()) << "the creative gives way";
        EXPECT_GT(inWindow(*image).height(), 100);
    }
}

}  // namespace
