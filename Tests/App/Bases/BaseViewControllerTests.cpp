#include <gtest/gtest.h>

#include "App/Bases/BaseViewController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Services/RemoteConfigManager.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/ScreenFixture.h"

namespace {
using namespace std::chrono_literals;

// Builds its header the way a real screen does, and counts calls to openSettings instead of
// leaving the screen, so the throttling can be read as a number.
class HeaderScreen final : public BaseViewController {
public:
    [[nodiscard]] std::string typeName() const override { return "HeaderScreen"; }
    int settingsOpened = 0;

protected:
    void setupViews() override
    {
        BaseViewController::setupViews();
        settingsButton()->setImage(platform::Image::named("icon_tool_settings"));
        setupHeaderButtons();
        setupBanner(RemoteConfigManager::shared().currentAdsConfig());
    }
    void openSettings() override { ++settingsOpened; }
};

class BaseViewControllerTests : public ::testing::Test {
protected:
    void TearDown() override
    {
        // One test loads an override into these global settings. Loading them again from the
        // bundle alone keeps it from reaching the next test.
        platform::DeploymentSettings::load(platform::Bundle::main());
        platform::SharedInstances::resetForTesting();
    }

    // Writes a whole remote configuration in which only the banner switch varies, then waits until
    // the manager has taken it in. Call it before the screen is created, since the screen reads
    // the configuration while setting up its views.
    void bannersOn(bool on)
    {
        const auto file = data.path() / "remote.json";
        platform::writeFileAtomically(
            file,
            std::string(
                R"({"onboarding":"","ratingPopUp":{"home":{"enable":false},"game":{"enable":false,"count":0}},)") +
                R"("ads_config":{"interstital":{"enable":false,"time":0,"count":0},"banner":{"enable":)" +
                (on ? "true" : "false") + R"(},"rewarded":{"enable":false}}})");
        // The client has to be replaced before the manager is first used, because that first use
        // starts the fetch.
        platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
            platform::RemoteConfigClient::make("file://" + file.string(), std::nullopt));
        (void)RemoteConfigManager::shared();  // starts the fetch
        // The fetch ends on the queue, so the queue is run until the manager reports ready. After
        // five seconds the test fails instead of hanging.
        ASSERT_TRUE(fixture.queue().runUntil([] { return RemoteConfigManager::isRemoteConfigReady(); }, 5s));
    }

    IsolatedDataFolder data;
    testing_support::ScreenFixture fixture;
};

TEST_F(BaseViewControllerTests, SettingsButtonSitsTopRightAndItsTapsAreThrottled)
{
    auto screen = std::make_shared<HeaderScreen>();
    fixture.setRoot(screen);
    const auto* button = fixture.findById("settingsButton");
    ASSERT_NE(button, nullptr);
    // The window is 393 wide; less the 20 margin and the 44 button, the left edge is at 329.
    EXPECT_EQ(button->convertRectToWindow(button->bounds()), (platform::Rect{393 - 20 - 44, 59, 44, 44}));

    fixture.tap(*button);
    EXPECT_EQ(screen->settingsOpened, 1) << "the first tap acts at once";
    fixture.advance(1000);
    // Taps fall at 0, 1000 and 1500 ms. The first acts at once, the other two are held back and
    // merge into one action, seen by 3000 ms. The last five seconds show that no further one is
    // waiting.
    fixture.tap(*button);
    fixture.advance(500);
    fixture.tap(*button);
    EXPECT_EQ(screen->settingsOpened, 1);
    fixture.advance(1500);
    EXPECT_EQ(screen->settingsOpened, 2) << "the last tap inside the window acts when it ends";
    fixture.advance(5000);
    EXPECT_EQ(screen->settingsOpened, 2);
}

TEST_F(BaseViewControllerTests, TheBannerSlotIsLaidOutOnlyWhenBannersAreOn)
{
    for (const bool on : {false, true}) {
        // Each round needs a new manager, or the second would go on with the configuration fetched
        // in the first.
        platform::SharedInstances::resetForTesting();
        bannersOn(on);
        fixture.setRoot(std::make_shared<HeaderScreen>());
        const auto* slot = fixture.findById("screenBannerContainer");
        ASSERT_NE(slot, nullptr) << "the slot is in the view either way";
        const auto frame = slot->convertRectToWindow(slot->bounds());
        if (on) {
            // The slot starts 60 below the top edge of the header at 59, so at 119, and is 50 high
            // across the full width.
            EXPECT_EQ(frame, (platform::Rect{0, 59 + 60, 393, 50}));
        } else {
            EXPECT_EQ(frame.size, (platform::Size{0, 0}));
        }
    }
}

TEST_F(BaseViewControllerTests, AFailedProtectionCheckIsReportedOnBecomingActive)
{
    auto screen = std::make_shared<HeaderScreen>();
    fixture.setRoot(screen);
    // A first activation with the shipped settings must present nothing, so the alert below can
    // only come from the plain http address loaded after it.
    platform::Application::shared().becomeActive();
    fixture.advance(500);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    platform::Application::shared().enterBackground();
    platform::DeploymentSettings::load(platform::Bundle::main(), {{"RemoteConfigURL", "http://192.0.2.7/config"}});
    platform::Application::shared().becomeActive();
    fixture.advance(500);
    // The cast gives null both when nothing is presented and when it is something other than an
    // alert, so one assertion covers both.
    const auto* alert = dynamic_cast<platform::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Connection not secure");
    EXPECT_FALSE(alert->message().empty());
}

TEST_F(BaseViewControllerTests, ReleasingAScreenPrintsItsDeinitLine)
{
    platform::ConsoleCapture console;
    auto screen = std::make_shared<HeaderScreen>();
    (void)screen->view();
    // Built while the screen is alive, because the description contains the object's address. The
    // view is loaded first, so a reference cycle through it would keep the screen from being
    // released and its line from being printed.
    const std::string expected = "========= Deinit " + screen->description();
    ASSERT_EQ(expected.rfind("========= Deinit <HeaderScreen: 0x", 0), 0u);
    screen.reset();
    EXPECT_EQ(console.lines(), std::vector<std::string>{expected});
}
}  // namespace
