#include <gtest/gtest.h>

#include "App/Views/Root/RootViewController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/RemoteConfigManager.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/ScreenFixture.h"

namespace {
using namespace std::chrono_literals;

// A screen the routing pushes, named for the assertions.
class Destination final : public platform::ViewController {
public:
    // The stub carries the name of the real screen, so stack() can compare plain text without
    // building that screen.
    explicit Destination(std::string name) : name_(std::move(name)) {}
    [[nodiscard]] std::string typeName() const override { return name_; }

private:
    std::string name_;
};

// Only the onboarding value varies; popups and ads are switched off. The value is inserted without
// escaping, so it must not contain quotes or backslashes.
std::string remoteDocument(const std::string& onboarding)
{
    return R"({"onboarding":")" + onboarding +
           R"(","ratingPopUp":{"home":{"enable":false},"game":{"enable":false,"count":0}},)"
           R"("ads_config":{"interstital":{"enable":false,"time":0,"count":0},"banner":{"enable":false},)"
           R"("rewarded":{"enable":false}}})";
}

class RootViewControllerTests : public ::testing::Test {
protected:
    // The screens go first, while the shared services they may still use exist; resetting the
    // services first would reverse that order.
    void TearDown() override
    {
        navigation.reset();
        platform::SharedInstances::resetForTesting();
    }

    // Serves the remote values from a file, as a deployment with a `file://` address does.
    void serveRemoteValues(const std::string& onboarding)
    {
        // The file is written before the client is made, so the first fetch can find it. The
        // atomic write keeps a client that is watching the file from reading half a document.
        platform::writeFileAtomically(remoteFile, remoteDocument(onboarding));
        platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
            platform::RemoteConfigClient::make("file://" + remoteFile.string(), std::nullopt));
    }

    void start()
    {
        // The factories are set before the controller enters the navigation stack, so a route
        // cannot reach the real screens.
        auto root = std::make_shared<RootViewController>();
        root->makeOnboarding = [] { return std::make_shared<Destination>("OnBoardingViewController"); };
        root->makeHome = [] { return std::make_shared<Destination>("TabBarViewController"); };
        navigation = std::make_shared<platform::NavigationController>(root);
        fixture.setRoot(navigation);
    }

    // Names run from the root at the bottom to the visible screen at the end.
    std::vector<std::string> stack() const
    {
        std::vector<std::string> names;
        for (const auto& screen : navigation->viewControllers()) names.push_back(screen->typeName());
        return names;
    }

    // Runs the queue until the values are in, for at most five seconds, and gives false if they do
    // not come. The fixture's clock is moved separately with advance(), which is why the tests can
    // count the delay from this point.
    bool waitForValues()
    {
        return fixture.queue().runUntil([] { return RemoteConfigManager::isRemoteConfigReady(); }, 5s);
    }

    // Must stay above `remoteFile`, whose initializer calls data.path(). Members are destroyed in
    // reverse order, so the folder also outlasts the screen fixture.
    IsolatedDataFolder data;
    std::filesystem::path remoteFile = data.path() / "remote.json";
    testing_support::ScreenFixture fixture;
    platform::ConsoleCapture console;
    std::shared_ptr<platform::NavigationController> navigation;
};

TEST_F(RootViewControllerTests, ShowsTheLaunchPictureAndHashtag)
{
    serveRemoteValues("onboarding_v1");
    start();
    const auto* splash = fixture.findById("splashImage");
    const auto* hashtag = fixture.findByText("#Zarvish");
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(hashtag, nullptr);
    // A picture 73 high centered in 852 ends at 462.5, so the hashtag starts at 554.5 and ends at
    // 583.5.
    const auto splashFrame = splash->convertRectToWindow(splash->bounds());
    EXPECT_NEAR(splashFrame.width(), 249, 0.01);
    EXPECT_NEAR(splashFrame.height(), 73, 0.01);
    EXPECT_NEAR(splashFrame.midX(), 393 / 2.0, 0.01);
    EXPECT_NEAR(splashFrame.midY(), 852 / 2.0, 0.01);
    const auto hashtagFrame = hashtag->convertRectToWindow(hashtag->bounds());
    EXPECT_NEAR(hashtagFrame.y(), splashFrame.maxY() + 92, 0.01);
    EXPECT_NEAR(hashtagFrame.height(), 29, 0.01);
}

TEST_F(RootViewControllerTests, RoutesTwoSecondsAfterTheValuesArrive)
{
    struct Case {
        bool firstLaunch;
        const char* onboarding;
        const char* destination;
    };
    // Onboarding needs both a first launch and "onboarding_v1"; the second and third cases each
    // take away one of the two and land on the tab bar.
    for (const auto& [firstLaunch, onboarding, destination] :
         {Case{true, "onboarding_v1", "OnBoardingViewController"}, Case{true, "onboarding_v2", "TabBarViewController"},
          Case{false, "onboarding_v1", "TabBarViewController"}}) {
        // Comes first in the pass because it would also discard the client installed below.
        // Without it, values left from the previous case could make waitForValues return at once.
        platform::SharedInstances::resetForTesting();
        UserDefaultService::shared().isFirstLaunch().setValue(firstLaunch);
        serveRemoteValues(onboarding);
        start();

        ASSERT_TRUE(waitForValues());
        // The pair 1999 and 1 pins the delay to exactly 2000: the root is still alone one step
        // before it and the destination is there on it.
        fixture.advance(1999);
        EXPECT_EQ(stack(), std::vector<std::string>{"RootViewController"}) << onboarding;
        fixture.advance(1);
        EXPECT_EQ(stack(), (std::vector<std::string>{"RootViewController", destination})) << onboarding;
        // Goes well past the five-second limit, so a wait timer that was still running would push
        // a second screen.
        fixture.advance(10'000);
        EXPECT_EQ(stack().size(), 2u) << "the wait limit does not route a second time";
    }
}

TEST_F(RootViewControllerTests, WithoutRemoteValuesItRoutesAfterTheWaitLimit)
{
    for (const bool firstLaunch : {true, false}) {
        platform::SharedInstances::resetForTesting();
        UserDefaultService::shared().isFirstLaunch().setValue(firstLaunch);
        // No test writes this file, so the values never become ready and the wait limit has to do
        // the routing.
        platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
            platform::RemoteConfigClient::make("file://" + (data.path() / "missing.json").string(), std::nullopt));
        start();

        fixture.advance(4999);
        EXPECT_EQ(stack(), std::vector<std::string>{"RootViewController"});
        fixture.advance(1);
        // At 5000 the route happens at once, without two more seconds on top. With no remote value
        // to consult, the first-launch setting alone decides, and a first launch gets onboarding.
        EXPECT_EQ(stack().back(), firstLaunch ? "OnBoardingViewController" : "TabBarViewController");
    }
}

TEST_F(RootViewControllerTests, ALaterRealTimeUpdateDoesNotRouteAgain)
{
    UserDefaultService::shared().isFirstLaunch().setValue(false);
    serveRemoteValues("onboarding_v1");
    start();
    ASSERT_TRUE(waitForValues());
    fixture.advance(2000);
    ASSERT_EQ(stack().size(), 2u);

    // Empties the capture, so the line awaited below must come from the update and not from the
    // first fetch.
    console.take();
    platform::writeFileAtomically(remoteFile, remoteDocument("onboarding_v3"));
    ASSERT_TRUE(fixture.queue().runUntil([&] { return console.contains("RC GET ALL VALUE!!!"); }, 5s));
    // Longer than both the two-second delay and the five-second limit, so a timer restarted by the
    // update would have fired by now.
    fixture.advance(5000);
    EXPECT_EQ(stack().size(), 2u);
}
}  // namespace

namespace {
TEST_F(RootViewControllerTests, ValuesArrivingLateAreStillFollowedByTheTwoSecondDelay)
{
    UserDefaultService::shared().isFirstLaunch().setValue(false);
    // The client is pointed at a file that does not exist yet; writing it later acts as the
    // update.
    platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
        platform::RemoteConfigClient::make("file://" + remoteFile.string(), std::nullopt));
    start();
    fixture.advance(4000);
    ASSERT_FALSE(RemoteConfigManager::isRemoteConfigReady());

    // The values arrive, by a real-time update, one second before the wait limit.
    platform::writeFileAtomically(remoteFile, remoteDocument("onboarding_v1"));
    ASSERT_TRUE(waitForValues());
    // The values came at 4000, so this reaches 5500, past the original limit of 5000 but short of
    // 4000 + 2000. The next 500 complete the delay at 6000.
    fixture.advance(1500);
    EXPECT_EQ(stack(), std::vector<std::string>{"RootViewController"}) << "the wait ended when the values came";
    fixture.advance(500);
    EXPECT_EQ(stack(), (std::vector<std::string>{"RootViewController", "TabBarViewController"}));
    fixture.advance(10'000);
    EXPECT_EQ(stack().size(), 2u);
}
}  // namespace

// A wait limit that is no sensible number of seconds (not a number, endless, beyond a
// day, or so large that it would wrap into a negative timer) waits the default five,
// saying so once.
TEST_F(RootViewControllerTests, AWaitLimitOutOfRangeWaitsTheDefault)
{
    // The list covers different ways to fail: "nan" passes no range comparison, "5s" has text
    // after the number, "-1" is below zero, and "3000000" seconds is 3,000,000,000 milliseconds,
    // more than a signed 32-bit timer holds.
    for (const char* setting : {"nan", "inf", "-inf", "1e300", "3000000", "-1", "5s", ""}) {
        SCOPED_TRACE(setting);
        // Removes the previous pass's screens before the shared services are reset, in the same
        // order as TearDown. The capture is emptied next so that the message count covers a single
        // setting.
        navigation.reset();
        console.take();
        platform::SharedInstances::resetForTesting();
        // The setting must be loaded before start(), because the launch screen takes its wait
        // limit from it.
        platform::DeploymentSettings::load(platform::Bundle::main(), {{"RemoteConfigWaitSeconds", setting}});
        platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
            platform::RemoteConfigClient::make("file://" + (data.path() / "missing.json").string(), std::nullopt));
        start();

        fixture.advance(4999);
        EXPECT_EQ(stack(), std::vector<std::string>{"RootViewController"});
        fixture.advance(1);
        // Only the stack size is checked, as this test does not set the first-launch value that
        // would decide the destination.
        EXPECT_EQ(stack().size(), 2u);
        EXPECT_EQ(console.count("Root: RemoteConfigWaitSeconds \"" + std::string(setting) +
                                "\" is not a number of seconds from 0 to 86400; waiting 5"),
                  1u);
    }
    // Loads the settings without the override, so the last bad wait limit does not reach later
    // tests.
    platform::DeploymentSettings::load(platform::Bundle::main());
}
