#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/RemoteConfig/FileRemoteConfigService.h"
#include "Platform/RemoteConfig/UnleashRemoteConfigService.h"
#include "Support/LocalHttpServer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testsupport::LocalHttpServer;

constexpr const char* kToken = "default:development.frontend-token";

// One toggle of a frontend API answer, with a variant payload when `type` is given.
nlohmann::json toggle(const std::string& name, const std::string& type = {}, const std::string& value = {},
                      bool enabled = true)
{
    nlohmann::json variant = {{"name", type.empty() ? "disabled" : "live"}, {"enabled", !type.empty()}};
    if (!type.empty()) variant["payload"] = {{"type", type}, {"value", value}};
    return {{"name", name}, {"enabled", enabled}, {"variant", variant}, {"impressionData", false}};
}

std::string answer(std::vector<nlohmann::json> toggles)
{
    return nlohmann::json{{"toggles", std::move(toggles)}}.dump();
}

TEST(UnleashToggles, EachEnabledToggleWithAPayloadIsAKey)
{
    std::string error;
    const auto document = UnleashRemoteConfigService::documentFromToggles(
        answer({toggle("onboarding", "string", "onboarding_v1"),
                toggle("ads_config", "json", R"({"banner": {"enable": true}})"),
                toggle("count", "number", "3"),
                toggle("broken", "json", R"({"banner": )"),
                toggle("switched_off", "string", "x", false),
                toggle("no_payload"),
                {{"name", "no_variant"}, {"enabled", true}}}),
        error);
    ASSERT_TRUE(document) << error;
    EXPECT_EQ(nlohmann::json::parse(*document), (nlohmann::json{
                                                    {"onboarding", "onboarding_v1"},
                                                    {"ads_config", {{"banner", {{"enable", true}}}}},
                                                    {"count", "3"},
                                                    // kept as text, for the application's decoding to report
                                                    {"broken", R"({"banner": )"},
                                                }));
}

TEST(UnleashToggles, AnAnswerThatIsNoListOfTogglesFails)
{
    for (const char* text : {"[]", R"({"features": []})", R"({"toggles": [{"name": "a"}]})", "not json"}) {
        std::string error;
        EXPECT_FALSE(UnleashRemoteConfigService::documentFromToggles(text, error)) << text;
        EXPECT_EQ(error.rfind("the frontend API answer is not a list of toggles: ", 0), 0u) << error;
    }
}

TEST(UnleashPollInterval, TheSettingIsBoundedWithOneLinePerCorrection)
{
    const struct {
        std::optional<std::string> setting;
        Milliseconds interval;
        const char* line;  // empty: none
    } cases[] = {
        {std::nullopt, 15'000, ""},
        {"", 15'000, ""},
        {"30", 30'000, ""},
        {"5", 5'000, ""},
        {"4", 5'000, "RemoteConfig: UnleashPollSeconds 4 is below the minimum; polling every 5 s"},
        {"-20", 5'000, "RemoteConfig: UnleashPollSeconds -20 is below the minimum; polling every 5 s"},
        {"1.5", 15'000,
         "RemoteConfig: UnleashPollSeconds \"1.5\" is not a whole number of seconds; polling every 15 s"},
        {"99999999999999999999", 15'000,
         "RemoteConfig: UnleashPollSeconds \"99999999999999999999\" is not a whole number of seconds; polling every "
         "15 s"},
        {"172800", 86'400'000, "RemoteConfig: UnleashPollSeconds 172800 is above a day; polling every 86400 s"},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(UnleashRemoteConfigService::pollIntervalFromSetting(c.setting, "UnleashPollSeconds"), c.interval)
            << c.setting.value_or("(unset)");
        if (*c.line) {
            EXPECT_EQ(console.lines(), std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(console.lines().empty());
        }
    }
}

class UnleashRemoteConfigServiceTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainQueue::install(queue);
        AppPaths::setDataDirectory(dataFolder.path().toStdString());
        SharedInstances::resetForTesting();
        serve(answer({toggle("onboarding", "string", "onboarding_v1")}), "\"v1\"");
    }

    void TearDown() override
    {
        SharedInstances::resetForTesting();
        DeploymentSettings::load(Bundle::main());
        AppPaths::setDataDirectory({});
        MainQueue::install(nullptr);
    }

    void serve(std::string body, std::string etag)
    {
        server.setHandler(
            "/api/frontend", [body = std::move(body), etag = std::move(etag)](const LocalHttpServer::Request& request) {
                if (request.header("authorization") != kToken) {
                    LocalHttpServer::Response refused = LocalHttpServer::Response::json(R"({"message":"no"})");
                    refused.status = 401;
                    return refused;
                }
                if (request.header("if-none-match") == etag) return LocalHttpServer::Response::withStatus(304);
                return LocalHttpServer::Response::json(body, etag);
            });
    }

    std::shared_ptr<UnleashRemoteConfigService> make(std::string token = kToken)
    {
        UnleashRemoteConfigServiceOptions options;
        options.pollInterval = 5'000;
        return std::make_shared<UnleashRemoteConfigService>(server.url("/api/frontend"), std::move(token),
                                                            dataFolder.filePath("cache.json").toStdString(), options);
    }

    std::optional<std::string> fetchAndActivate(RemoteConfigClient& client)
    {
        bool done = false;
        std::optional<std::string> error;
        client.fetch(0, [&](FetchStatus, std::optional<std::string> failure) {
            done = true;
            error = std::move(failure);
        });
        EXPECT_TRUE(queue->runUntil([&] { return done; }, 5s)) << "the fetch never completed";
        client.activate(nullptr);
        queue->runDueTasks();
        return error;
    }

    // Waits until no fetch is on its way, and runs what its answer posted.
    bool settle()
    {
        const bool idle = queue->runUntil([] { return InFlightInput::count() == 0; }, 5s);
        queue->runDueTasks();
        return idle;
    }

    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    QTemporaryDir dataFolder;
    LocalHttpServer server;
};

TEST_F(UnleashRemoteConfigServiceTests, FetchesWithTheTokenAndAsksAgainConditionally)
{
    auto client = make();
    EXPECT_EQ(fetchAndActivate(*client), std::nullopt);
    EXPECT_EQ(client->string("onboarding"), "onboarding_v1");
    const auto& first = server.requests().at(0);
    EXPECT_EQ(first.header("authorization"), kToken);
    EXPECT_EQ(first.header("if-none-match"), "");

    EXPECT_EQ(fetchAndActivate(*client), std::nullopt);
    EXPECT_EQ(server.requests().at(1).header("if-none-match"), "\"v1\"");
    EXPECT_EQ(client->string("onboarding"), "onboarding_v1") << "304 keeps the values";
}

TEST_F(UnleashRemoteConfigServiceTests, ARefusedTokenIsOneLineAndKeepsTheValues)
{
    ASSERT_EQ(fetchAndActivate(*make()), std::nullopt);
    ConsoleCapture console;
    auto client = make("wrong-token");
    const auto error = fetchAndActivate(*client);
    ASSERT_TRUE(error);
    EXPECT_EQ(client->string("onboarding"), "onboarding_v1") << "the values the cache held stay";
    const std::string line = "RemoteConfig: the fetch failed: " + server.url("/api/frontend") +
                             ": the frontend API refused the token (HTTP 401)";
    EXPECT_EQ(console.lines(), std::vector<std::string>{line});
}

TEST_F(UnleashRemoteConfigServiceTests, PollsWhileListenedToAndTellsOnlyOfChanges)
{
    auto client = make();
    ASSERT_EQ(fetchAndActivate(*client), std::nullopt);
    std::vector<std::set<std::string>> updates;
    auto registration = client->addOnConfigUpdateListener(
        [&](const std::set<std::string>& keys, std::optional<std::string>) { updates.push_back(keys); });

    queue->advance(4'999);
    EXPECT_EQ(server.requestCount("/api/frontend"), 1u) << "no poll before the interval";
    queue->advance(1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requestCount("/api/frontend"), 2u);
    EXPECT_TRUE(updates.empty()) << "an unchanged answer is no update";

    serve(answer({toggle("onboarding", "string", "onboarding_v2"), toggle("ads_config", "json", "{}")}), "\"v2\"");
    queue->advance(5'000);
    ASSERT_TRUE(queue->runUntil([&] { return !updates.empty(); }, 5s));
    EXPECT_EQ(updates.at(0), (std::set<std::string>{"ads_config", "onboarding"}));

    ASSERT_TRUE(settle());
    registration.remove();
    queue->advance(20'000);
    EXPECT_EQ(InFlightInput::count(), 0u) << "no listener, no polling";
}

TEST_F(UnleashRemoteConfigServiceTests, AFaultIsToldOnceWhileItLasts)
{
    ConsoleCapture console;
    auto refused = make("wrong-token");
    auto refusedRegistration = refused->addOnConfigUpdateListener([](const auto&, auto) {});
    for (int poll = 0; poll < 3; ++poll) {
        queue->advance(5'000);
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(server.requestCount("/api/frontend"), 3u);
    EXPECT_EQ(console.lines().size(), 1u) << "one line for a token refused at every poll";
    refusedRegistration.remove();

    auto client = make();
    ASSERT_EQ(fetchAndActivate(*client), std::nullopt);
    int updates = 0;
    auto registration = client->addOnConfigUpdateListener([&](const auto&, auto) { ++updates; });
    serve(answer({toggle("onboarding", "string", "onboarding_v1"), toggle("ads_config", "json", "{")}), "\"bad\"");
    queue->advance(5'000);
    ASSERT_TRUE(settle());
    ASSERT_EQ(updates, 1);
    client->activate(nullptr);
    EXPECT_EQ(client->bytes("ads_config"), "{");
    client->rejectActivatedValues();  // as the application does when it cannot decode them
    EXPECT_EQ(client->bytes("ads_config"), "");
    for (int poll = 0; poll < 2; ++poll) {
        queue->advance(5'000);
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(updates, 1) << "the rejected values are not announced again";

    serve(answer({toggle("onboarding", "string", "onboarding_v1"), toggle("ads_config", "json", "{}")}), "\"fixed\"");
    queue->advance(5'000);
    ASSERT_TRUE(settle());
    EXPECT_EQ(updates, 2) << "a fixed answer is";
}

TEST_F(UnleashRemoteConfigServiceTests, TheDeploymentSettingsChooseTheFrontendApi)
{
    DeploymentSettings::load(Bundle("/nonexistent-bundle"), {{"UnleashFrontendURL", server.url("/api/frontend")},
                                                             {"UnleashFrontendToken", kToken},
                                                             {"UnleashPollSeconds", "5"}});
    auto& client = RemoteConfigClient::shared();
    ASSERT_NE(dynamic_cast<UnleashRemoteConfigService*>(&client), nullptr);
    EXPECT_EQ(fetchAndActivate(client), std::nullopt);
    EXPECT_EQ(client.string("onboarding"), "onboarding_v1");

    SharedInstances::resetForTesting();
    DeploymentSettings::load(Bundle("/nonexistent-bundle"), {{"UnleashFrontendURL", server.url("/api/frontend")}});
    ConsoleCapture console;
    EXPECT_NE(dynamic_cast<FileRemoteConfigService*>(&RemoteConfigClient::shared()), nullptr);
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"RemoteConfig: cannot use UnleashFrontendURL \"" + server.url("/api/frontend") +
                                       "\" (UnleashFrontendToken is not set); using the bundled "
                                       "configuration"});
}

}  // namespace
}  // namespace platform
