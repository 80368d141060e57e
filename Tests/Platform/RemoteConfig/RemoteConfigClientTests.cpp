#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/RemoteConfig/FileRemoteConfigService.h"
#include "Platform/RemoteConfig/HttpRemoteConfigService.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Support/FileContents.h"
#include "Support/HostileHttpServer.h"
#include "Support/LocalHttpServer.h"

namespace platform {

class HttpRemoteConfigServiceTestApi {
public:
    explicit HttpRemoteConfigServiceTestApi(RemoteConfigClient& client)
        : service_(dynamic_cast<HttpRemoteConfigService&>(client))
    {
    }
    [[nodiscard]] int streamAttempts() const { return service_.streamAttempts_; }
    [[nodiscard]] bool streamOpen() const { return service_.stream_ != nullptr; }
    [[nodiscard]] bool streamAnswered() const { return service_.streamOpenedAt_.has_value(); }

private:
    HttpRemoteConfigService& service_;
};

namespace {

using namespace std::chrono_literals;
using testsupport::LocalHttpServer;
using Response = LocalHttpServer::Response;

constexpr auto kNetworkWait = 5s;

struct FetchResult {
    bool done = false;
    FetchStatus status = FetchStatus::Failure;
    std::optional<std::string> error;
};

struct Update {
    std::set<std::string> keys;
    std::optional<std::string> error;
};

class RemoteConfigClientTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainQueue::install(queue);
        AppPaths::setDataDirectory(dataFolder.path().toStdString());
        AppPaths::setConfigDirectory(dataFolder.filePath("config").toStdString());
        platform::SharedInstances::resetForTesting();
    }

    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        DeploymentSettings::load(Bundle::main());
        AppPaths::setDataDirectory({});
        AppPaths::setConfigDirectory({});
        MainQueue::install(nullptr);
    }

    [[nodiscard]] std::filesystem::path dataPath(const char* name) const
    {
        return dataFolder.filePath(name).toStdString();
    }

    std::shared_ptr<RemoteConfigClient> makeHttp(HttpRemoteConfigServiceOptions options = {},
                                                 const char* cacheName = "RemoteConfigCache.json")
    {
        return std::make_shared<HttpRemoteConfigService>(server.url("/config"), server.url("/config/stream"),
                                                         dataPath(cacheName), options);
    }

    FetchResult fetch(RemoteConfigClient& client, std::int64_t expiration)
    {
        FetchResult result;
        client.fetch(expiration, [&result](FetchStatus status, std::optional<std::string> error) {
            result = {true, status, std::move(error)};
        });
        EXPECT_FALSE(result.done) << "a completion must not run inside the call";
        EXPECT_TRUE(queue->runUntil([&] { return result.done; }, kNetworkWait)) << "the fetch never completed";
        return result;
    }

    bool activate(RemoteConfigClient& client)
    {
        std::optional<bool> changed;
        client.activate([&changed](bool didChange, std::optional<std::string>) { changed = didChange; });
        EXPECT_FALSE(changed.has_value());
        queue->runDueTasks();
        EXPECT_TRUE(changed.has_value());
        return changed.value_or(false);
    }

    bool waitFor(const std::function<bool()>& condition) { return queue->runUntil(condition, kNetworkWait); }

    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    QTemporaryDir dataFolder;
    LocalHttpServer server;
};

const std::string kFirstDocument = R"({"onboarding": "onboarding_v1", "ads_config": {"banner": {"enable": true}}})";
const std::string kChangedAds = R"({"onboarding": "onboarding_v1", "ads_config": {"banner": {"enable": false}}})";

TEST_F(RemoteConfigClientTests, WithoutAnAddressTheBundledFileServesSensibleDefaults)
{
    DeploymentSettings::load(Bundle::main());
    auto& client = RemoteConfigClient::shared();
    ASSERT_NE(dynamic_cast<FileRemoteConfigService*>(&client), nullptr);

    EXPECT_EQ(fetch(client, 1800).status, FetchStatus::Success);
    EXPECT_EQ(client.string("onboarding"), "") << "fetched values are not active before activate";
    EXPECT_TRUE(activate(client));
    EXPECT_FALSE(activate(client)) << "activating the same values again changes nothing";

    EXPECT_EQ(client.string("onboarding"), "onboarding_v1");
    EXPECT_EQ(client.string("no such key"), "");
    EXPECT_EQ(client.bytes("no such key"), "");

    const auto rating = nlohmann::json::parse(client.bytes("ratingPopUp"));
    EXPECT_TRUE(rating.at("home").at("enable").get<bool>());
    EXPECT_TRUE(rating.at("game").at("enable").get<bool>());
    EXPECT_GT(rating.at("game").at("count").get<int>(), 0);

    const auto ads = nlohmann::json::parse(client.bytes("ads_config"));
    EXPECT_TRUE(ads.at("interstital").at("enable").get<bool>());
    EXPECT_GT(ads.at("interstital").at("time").get<int>(), 0);
    EXPECT_GE(ads.at("interstital").at("count").get<int>(), 1);
    EXPECT_TRUE(ads.at("banner").at("enable").get<bool>());
    EXPECT_TRUE(ads.at("rewarded").at("enable").is_boolean());
}

TEST_F(RemoteConfigClientTests, TheAddressSettingChoosesTheService)
{
    enum class Kind { Bundled, File, Http };
    struct Case {
        std::string address;
        Kind kind;
        bool complains;
    };
    const std::vector<Case> cases = {
        {"", Kind::Bundled, false},
        {"file://" + dataPath("config.json").string(), Kind::File, false},
        {server.url("/config"), Kind::Http, false},
        {"HTTPS://config.invalid/values", Kind::Http, false},
        {"ftp://config.invalid/values.json", Kind::Bundled, true},
        {"file://otherhost/values.json", Kind::Bundled, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.address);
        ConsoleCapture console;
        DeploymentSettings::load(Bundle::main(), {{"RemoteConfigURL", testCase.address}});
        platform::SharedInstances::resetForTesting();
        auto& client = RemoteConfigClient::shared();
        EXPECT_EQ(dynamic_cast<HttpRemoteConfigService*>(&client) != nullptr, testCase.kind == Kind::Http);
        EXPECT_EQ(dynamic_cast<FileRemoteConfigService*>(&client) != nullptr, testCase.kind != Kind::Http);
        if (testCase.complains) {
            ASSERT_EQ(console.lines().size(), 1u);
            EXPECT_NE(console.lines()[0].find(testCase.address), std::string::npos) << console.lines()[0];
        } else {
            EXPECT_TRUE(console.lines().empty());
        }
        if (testCase.kind == Kind::Bundled) {
            EXPECT_EQ(fetch(client, 0).status, FetchStatus::Success);
            activate(client);
            EXPECT_EQ(client.string("onboarding"), "onboarding_v1");
        }
    }

    const std::vector<std::pair<std::string, std::string>> streams = {
        {"http://h/config", "http://h/config/stream"},
        {"http://h/config/", "http://h/config/stream"},
        {"https://h", "https://h/stream"},
        {"https://h:8443/c?app=z", "https://h:8443/c/stream?app=z"},
    };
    for (const auto& [address, stream] : streams) {
        EXPECT_EQ(HttpRemoteConfigService::defaultStreamAddress(address), stream);
    }
}

TEST_F(RemoteConfigClientTests, FileServiceReportsChangesOnDiskAsUpdates)
{
    const auto file = dataPath("remote.json");
    ASSERT_TRUE(writeFileAtomically(file, kFirstDocument));
    auto client = RemoteConfigClient::make("file://" + file.string(), std::nullopt);
    EXPECT_EQ(fetch(*client, 1800).status, FetchStatus::Success);
    activate(*client);

    std::vector<Update> updates;
    auto registration = client->addOnConfigUpdateListener(
        [&updates](const std::set<std::string>& keys, std::optional<std::string> error) {
            updates.push_back({keys, std::move(error)});
        });

    // Replaced the way editors and atomic writers do it, by renaming a new file over it.
    EXPECT_EQ(InFlightInput::count(), 0u) << "the file as it was is known";
    ASSERT_TRUE(writeFileAtomically(file, kChangedAds));
    EXPECT_EQ(InFlightInput::count(), 1u) << "a change on disk not yet read is input in flight";
    ASSERT_TRUE(waitFor([&] { return !updates.empty(); }));
    EXPECT_EQ(InFlightInput::count(), 0u) << "read with the update";
    EXPECT_EQ(updates[0].keys, std::set<std::string>{"ads_config"});
    EXPECT_FALSE(updates[0].error);
    EXPECT_TRUE(activate(*client));
    EXPECT_EQ(client->bytes("ads_config"), R"({"banner":{"enable":false}})");

    // The replaced file is still watched, and a write in place is seen too.
    updates.clear();
    std::ofstream(file, std::ios::trunc)
        << R"({"onboarding": "onboarding_v2", "ads_config": {"banner": {"enable": false}}})";
    // Announcements are coalesced: the fetch for this one may wait out the spacing.
    for (int step = 0; step < 100 && updates.empty(); ++step) {
        queue->advance(RemoteConfigDocumentClient::kMinimumUpdateSpacing / 10);
        queue->runUntil([&] { return !updates.empty(); }, 50ms);
    }
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().keys, std::set<std::string>{"onboarding"});
    EXPECT_TRUE(activate(*client));
    EXPECT_EQ(client->string("onboarding"), "onboarding_v2");
    registration.remove();
}

TEST_F(RemoteConfigClientTests, HttpFetchReadsEachKindOfValue)
{
    server.setResponse("/config", Response::json(R"({
        "onboarding": "onboarding_v2", "ads_config": {"banner": {"enable": true}, "list": [1, 2]},
        "count": 3, "ratio": 0.5, "flag": false, "list": ["a"], "nothing": null})"));
    auto client = makeHttp();
    EXPECT_EQ(fetch(*client, 1800).status, FetchStatus::Success);
    activate(*client);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"onboarding", "onboarding_v2"},
        {"ads_config", R"({"banner":{"enable":true},"list":[1,2]})"},
        {"count", "3"},
        {"ratio", "0.5"},
        {"flag", "false"},
        {"list", R"(["a"])"},
        {"nothing", ""},
        {"absent", ""},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(client->string(key), value) << key;
        EXPECT_EQ(client->bytes(key), value) << key;
    }

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/config");
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_EQ(request.header("if-none-match"), "");
}

TEST_F(RemoteConfigClientTests, AnEtagMakesTheNextFetchConditional)
{
    server.setHandler("/config", [](const LocalHttpServer::Request& request) {
        if (request.header("if-none-match") == "\"v1\"") return Response::withStatus(304);
        return Response::json(kFirstDocument, "\"v1\"");
    });
    auto client = makeHttp();
    EXPECT_EQ(fetch(*client, 0).status, FetchStatus::Success);
    EXPECT_TRUE(activate(*client));

    const auto second = fetch(*client, 0);
    EXPECT_EQ(second.status, FetchStatus::Success) << second.error.value_or("");
    ASSERT_EQ(server.requestCount("/config"), 2u);
    EXPECT_EQ(server.requests()[1].header("if-none-match"), "\"v1\"");
    EXPECT_FALSE(activate(*client));
    EXPECT_EQ(client->string("onboarding"), "onboarding_v1");
}

TEST_F(RemoteConfigClientTests, AFailedFetchReportsWhyAndKeepsThePreviousValues)
{
    const std::string big = R"({"onboarding": ")" + std::string(2 * 1024 * 1024, 'x') + R"("})";
    auto unannounced = Response::json(big);
    unannounced.announceLength = false;
    struct Case {
        const char* name;
        Response response;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"bad JSON", Response::json(R"({"onboarding": )"), "not valid JSON"},
        {"not an object", Response::json(R"(["onboarding_v2"])"), "not a JSON object"},
        {"server error", Response::withStatus(500), "HTTP 500"},
        {"oversized", Response::json(big), "larger than 1048576 bytes"},
        {"oversized without a length", unannounced, "larger than 1048576 bytes"},
        {"slow", Response::hold(), "no answer within 300 ms"},
        {"down", Response::hold(), "Connection refused"},
    };
    HttpRemoteConfigServiceOptions options;
    options.transferTimeout = 300ms;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        server.setResponse("/config", Response::json(kFirstDocument));
        auto client = makeHttp(options, testCase.name);
        ASSERT_EQ(fetch(*client, 0).status, FetchStatus::Success);
        activate(*client);

        if (std::string_view(testCase.name) == "down") {
            server.shutDown();
        } else {
            server.setResponse("/config", testCase.response);
        }
        const auto result = fetch(*client, 0);
        EXPECT_EQ(result.status, FetchStatus::Failure);
        ASSERT_TRUE(result.error);
        EXPECT_NE(result.error->find(testCase.error), std::string::npos) << *result.error;
        EXPECT_FALSE(activate(*client));
        EXPECT_EQ(client->string("onboarding"), "onboarding_v1");
        EXPECT_EQ(client->bytes("ads_config"), R"({"banner":{"enable":true}})");
    }
}

TEST_F(RemoteConfigClientTests, AFetchWithinTheExpirationIsAnsweredFromTheCacheOfAnEarlierLaunch)
{
    server.setResponse("/config", Response::json(kFirstDocument, "\"v1\""));
    {
        auto earlier = makeHttp();
        EXPECT_EQ(fetch(*earlier, 1800).status, FetchStatus::Success);
        activate(*earlier);
    }

    auto later = makeHttp();
    EXPECT_EQ(later->string("onboarding"), "onboarding_v1") << "active values persist";
    queue->advance(1799 * 1000);
    EXPECT_EQ(fetch(*later, 1800).status, FetchStatus::Success);
    EXPECT_EQ(server.requestCount("/config"), 1u);

    queue->advance(1000);
    EXPECT_EQ(fetch(*later, 1800).status, FetchStatus::Success);
    ASSERT_EQ(server.requestCount("/config"), 2u);
    EXPECT_EQ(server.requests()[1].header("if-none-match"), "\"v1\"") << "the ETag persists too";

    // A cache of another address is not used.
    auto elsewhere = std::make_shared<HttpRemoteConfigService>(server.url("/other"), server.url("/other/stream"),
                                                               dataPath("RemoteConfigCache.json"));
    EXPECT_EQ(elsewhere->string("onboarding"), "");
}

TEST_F(RemoteConfigClientTests, AnUnreadableCacheIsMovedAsideAndIgnored)
{
    const auto cache = dataPath("RemoteConfigCache.json");
    ASSERT_TRUE(writeFileAtomically(cache, "{\"version\": 1, \"source\": "));
    ConsoleCapture console;
    server.setResponse("/config", Response::json(kFirstDocument));
    auto client = makeHttp();

    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("unreadable"), std::string::npos) << console.lines()[0];
    EXPECT_EQ(fileContents(cache.string() + ".unreadable"), "{\"version\": 1, \"source\": ");
    EXPECT_EQ(fetch(*client, 1800).status, FetchStatus::Success);
    EXPECT_EQ(server.requestCount("/config"), 1u);
    EXPECT_TRUE(activate(*client));
    EXPECT_EQ(client->string("onboarding"), "onboarding_v1");
}

// A cache that is a FIFO or a link to an endless device is set aside at once, and the
// client fetches as if there were none.
TEST_F(RemoteConfigClientTests, ACacheThatIsNotARegularFileIsSetAside)
{
    server.setResponse("/config", Response::json(kFirstDocument));
    for (const std::string kind : {"fifo", "/dev/zero"}) {
        SCOPED_TRACE(kind);
        const auto cache = dataPath("RemoteConfigCache.json");
        std::filesystem::remove(cache.string() + ".unreadable");
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(kind, cache);
        }
        ConsoleCapture console;
        auto client = makeHttp();
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_NE(console.lines()[0].find("it is not a regular file"), std::string::npos) << console.lines()[0];
        EXPECT_EQ(fetch(*client, 1800).status, FetchStatus::Success);
        client.reset();  // its last save written
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(cache)));
        std::filesystem::remove(cache);
    }
}

TEST_F(RemoteConfigClientTests, AStreamEventFetchesAndReportsTheChangedKeys)
{
    server.setResponse("/config", Response::json(kFirstDocument));
    server.setResponse("/config/stream", Response::stream());
    auto client = RemoteConfigClient::make(server.url("/config"), std::nullopt);
    EXPECT_EQ(fetch(*client, 1800).status, FetchStatus::Success);
    activate(*client);

    std::vector<Update> updates;
    auto registration = client->addOnConfigUpdateListener(
        [&updates](const std::set<std::string>& keys, std::optional<std::string> error) {
            updates.push_back({keys, std::move(error)});
        });
    ASSERT_TRUE(waitFor([&] { return server.openStreamCount("/config/stream") == 1; }));
    // Answered and with nothing to read, the open stream is not input in flight.
    EXPECT_TRUE(waitFor([] { return InFlightInput::count() == 0; }));
    HttpRemoteConfigServiceTestApi api(*client);
    for (const auto& request : server.requests()) {
        if (request.path == "/config/stream") {
            EXPECT_EQ(request.header("accept"), "text/event-stream");
        }
    }

    server.setResponse("/config", Response::json(kChangedAds));
    server.push("/config/stream", ": keep-alive\n\nevent: update\ndata: {\"version\": 2}\n\n");
    // Announcements are spaced after the fetch the stream's answer started: let virtual
    // time pass while the event travels.
    ASSERT_TRUE(waitFor([&] {
        queue->advance(50);
        return !updates.empty();
    }));
    EXPECT_EQ(updates[0].keys, std::set<std::string>{"ads_config"});
    EXPECT_FALSE(updates[0].error);
    EXPECT_TRUE(activate(*client));
    EXPECT_EQ(client->bytes("ads_config"), R"({"banner":{"enable":false}})");

    // Without listeners the stream closes and stays closed.
    registration.remove();
    ASSERT_TRUE(waitFor([&] { return server.openStreamCount("/config/stream") == 0; }));
    queue->advance(120'000);
    EXPECT_EQ(api.streamAttempts(), 1);
}

TEST_F(RemoteConfigClientTests, ALostStreamReconnectsAndCatchesUpWithWhatItMissed)
{
    server.setResponse("/config", Response::json(kFirstDocument));
    server.setResponse("/config/stream", Response::stream());
    auto client = makeHttp();
    EXPECT_EQ(fetch(*client, 1800).status, FetchStatus::Success);
    activate(*client);
    HttpRemoteConfigServiceTestApi api(*client);

    std::vector<Update> updates;
    auto registration =
        client->addOnConfigUpdateListener([&updates](const std::set<std::string>& keys, std::optional<std::string>) {
            updates.push_back({keys, {}});
        });
    ASSERT_TRUE(waitFor([&] { return server.openStreamCount("/config/stream") == 1; }));

    server.dropStreams();
    ASSERT_TRUE(waitFor([&] { return !api.streamOpen(); }));
    server.setResponse("/config", Response::json(kChangedAds));  // changed while nobody listened

    queue->advance(999);
    EXPECT_EQ(api.streamAttempts(), 1);
    queue->advance(1);
    EXPECT_EQ(api.streamAttempts(), 2);
    ASSERT_TRUE(waitFor([&] { return !updates.empty(); }));
    EXPECT_EQ(updates[0].keys, std::set<std::string>{"ads_config"});
    EXPECT_EQ(server.openStreamCount("/config/stream"), 1u);
    registration.remove();
}

TEST_F(RemoteConfigClientTests, StreamReconnectionBacksOffExponentiallyAndResetsOnSuccess)
{
    server.setResponse("/config", Response::json(kFirstDocument));
    server.setResponse("/config/stream", Response::withStatus(503));
    auto client = makeHttp();
    HttpRemoteConfigServiceTestApi api(*client);
    auto registration =
        client->addOnConfigUpdateListener([](const std::set<std::string>&, std::optional<std::string>) {});

    auto expectNextAttemptAfter = [&](Milliseconds delay) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        ASSERT_TRUE(waitFor([&] { return !api.streamOpen(); }));
        const int attempts = api.streamAttempts();
        queue->advance(delay - 1);
        EXPECT_EQ(api.streamAttempts(), attempts);
        queue->advance(1);
        EXPECT_EQ(api.streamAttempts(), attempts + 1);
    };
    for (const Milliseconds delay : {1'000, 2'000, 4'000, 8'000, 16'000, 32'000, 60'000, 60'000}) {
        expectNextAttemptAfter(delay);
    }

    // A stream that answers and ends at once is no success: the delay stays long.
    ASSERT_TRUE(waitFor([&] { return !api.streamOpen(); }));
    server.setResponse("/config/stream", Response::json(""));
    expectNextAttemptAfter(60'000);
    expectNextAttemptAfter(60'000);

    // One that stays open a while is: the next delay is the first again.
    ASSERT_TRUE(waitFor([&] { return !api.streamOpen(); }));
    server.setResponse("/config/stream", Response::stream());
    expectNextAttemptAfter(60'000);
    ASSERT_TRUE(waitFor([&] { return api.streamAnswered(); }));
    queue->advance(HttpRemoteConfigServiceOptions().healthyStreamDuration);
    server.dropStreams();
    expectNextAttemptAfter(1'000);
    registration.remove();
}

// A document nested past any sensible depth, and a large one: the first fails with a
// reason and keeps the values, the second is read off the main thread and applied.
TEST_F(RemoteConfigClientTests, ADeepDocumentFailsAndALargeOneIsApplied)
{
    server.setResponse("/config", Response::json(kFirstDocument));
    auto client = makeHttp();
    ASSERT_EQ(fetch(*client, 0).status, FetchStatus::Success);
    activate(*client);

    server.setResponse(
        "/config", Response::json("{\"onboarding\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}"));
    const auto deep = fetch(*client, 0);
    EXPECT_EQ(deep.status, FetchStatus::Failure);
    EXPECT_NE(deep.error.value_or("").find("nested deeper than 64 levels"), std::string::npos) << *deep.error;
    EXPECT_EQ(client->string("onboarding"), "onboarding_v1");

    const std::string large(900 * 1024, 'x');
    ASSERT_GT(large.size(), RemoteConfigDocumentClient::kBackgroundParseBytes);
    server.setResponse("/config", Response::json(R"({"onboarding": ")" + large + R"(", "ads_config": [[1]]})"));
    EXPECT_EQ(fetch(*client, 0).status, FetchStatus::Success);
    EXPECT_TRUE(activate(*client));
    EXPECT_EQ(client->string("onboarding"), large);
    EXPECT_EQ(client->bytes("ads_config"), "[[1]]");
}

// A reply that trickles in, a byte now and then, never trips the transfer time-out; the
// overall deadline ends it, and the next fetch is not held up by it.
TEST_F(RemoteConfigClientTests, AReplyThatTricklesInFailsAtTheDeadline)
{
    server.setResponse("/config", Response::stream());  // 200, then whatever is pushed
    auto client = makeHttp();
    FetchResult result;
    client->fetch(0, [&result](FetchStatus status, std::optional<std::string> error) {
        result = {true, status, std::move(error)};
    });
    ASSERT_TRUE(waitFor([&] { return server.openStreamCount("/config") == 1; }));
    const Milliseconds deadline = HttpRemoteConfigServiceOptions().requestDeadline;
    for (Milliseconds waited = 0; waited <= deadline && !result.done; waited += 3000) {
        server.push("/config", " ");
        queue->advance(3000);
        queue->runUntil([&] { return result.done; }, 20ms);
    }
    ASSERT_TRUE(waitFor([&] { return result.done; }));
    EXPECT_EQ(result.status, FetchStatus::Failure);
    EXPECT_NE(result.error.value_or("").find("no complete answer within 30000 ms"), std::string::npos)
        << result.error.value_or("");

    server.setResponse("/config", Response::json(kFirstDocument));
    EXPECT_EQ(fetch(*client, 0).status, FetchStatus::Success);
}

// Redirects are followed within the address's own origin only.
TEST_F(RemoteConfigClientTests, RedirectsAreFollowedOnlyToTheSameOrigin)
{
    const auto redirectTo = [](const std::string& location) {
        auto response = Response::withStatus(302);
        response.headers.emplace_back("Location", location);
        return response;
    };
    server.setResponse("/moved", Response::json(kFirstDocument));
    server.setResponse("/config", redirectTo("/moved"));
    auto client = makeHttp();
    EXPECT_EQ(fetch(*client, 0).status, FetchStatus::Success);
    activate(*client);
    EXPECT_EQ(client->string("onboarding"), "onboarding_v1");

    server.setResponse("/elsewhere", Response::json(kChangedAds));
    for (const std::string& location : {"http://localhost:" + std::to_string(server.port()) + "/elsewhere",
                                        std::string("http://127.0.0.1:1/elsewhere")}) {
        SCOPED_TRACE(location);
        server.setResponse("/config", redirectTo(location));
        const auto result = fetch(*client, 0);
        EXPECT_EQ(result.status, FetchStatus::Failure);
        EXPECT_NE(result.error.value_or("").find("redirected to another origin"), std::string::npos)
            << result.error.value_or("");
    }
    EXPECT_EQ(server.requestCount("/elsewhere"), 0u);
    EXPECT_FALSE(activate(*client));
}

// A stream that answers and closes at once, with junk, in a loop: reconnections back off
// as for any failure, and fetches follow no faster than they do.
TEST_F(RemoteConfigClientTests, AStreamThatAnswersAndClosesAtOnceBacksOff)
{
    server.setResponse("/config", Response::json(kFirstDocument));
    server.setResponse("/config/stream", Response::json("data: junk\n\ndata: more\n\n:\n\n"));
    auto client = makeHttp();
    HttpRemoteConfigServiceTestApi api(*client);
    auto registration =
        client->addOnConfigUpdateListener([](const std::set<std::string>&, std::optional<std::string>) {});
    for (int second = 0; second < 120; ++second) {
        ASSERT_TRUE(waitFor([&] { return !api.streamOpen(); }));
        queue->advance(1000);
    }
    ASSERT_TRUE(waitFor([&] { return !api.streamOpen(); }));
    // Attempts at about 0, 1, 3, 7, 15, 31 and 63 seconds.
    EXPECT_LE(api.streamAttempts(), 8);
    EXPECT_GE(api.streamAttempts(), 6);
    EXPECT_LE(server.requestCount("/config"), static_cast<std::size_t>(api.streamAttempts()) + 1);
    registration.remove();
}

// A stream sender faster than the client drains it, with valid comment lines or with an
// endless error body: the stream is dropped with one line, its connection closed, and
// opened again after the back-off.
TEST_F(RemoteConfigClientTests, AStreamThatFloodsIsDroppedAndReconnectsWithBackOff)
{
    struct Case {
        const char* name;
        std::string head;
        std::string endless;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"comments", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n", ": still here\n",
         "bytes arrived within a second"},
        {"error body", "HTTP/1.1 500 Oops\r\n\r\n", std::string(1024, 'x'), "the update stream answered HTTP 500"},
    };
    server.setResponse("/config", Response::json(kFirstDocument));
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testsupport::HostileHttpServer stream;
        stream.answer(testCase.head, testCase.endless);
        auto client = std::make_shared<HttpRemoteConfigService>(server.url("/config"), stream.url("/stream"),
                                                                dataPath(testCase.name));
        ConsoleCapture console;
        auto registration =
            client->addOnConfigUpdateListener([](const std::set<std::string>&, std::optional<std::string>) {});
        ASSERT_TRUE(waitFor([&] { return stream.connectionCount() == 1 && stream.openConnectionCount() == 0; }))
            << stream.bytesSent() << " bytes sent, still open";
        EXPECT_EQ(std::count_if(console.lines().begin(), console.lines().end(),
                                [&](const std::string& line) { return line.find(testCase.line) != std::string::npos; }),
                  1)
            << testCase.line;
        queue->advance(HttpRemoteConfigServiceOptions().firstReconnectDelay);
        EXPECT_TRUE(waitFor([&] { return stream.connectionCount() == 2; }));
        registration.remove();
    }
}

// A fetch answered by header lines without end fails, and its connection is closed.
TEST_F(RemoteConfigClientTests, AnEndlessHeaderFailsTheFetchAndClosesItsConnection)
{
    testsupport::HostileHttpServer hostile;
    hostile.answer("HTTP/1.1 200 OK\r\n", "X-Filler: " + std::string(64, 'a') + "\r\n");
    auto client = std::make_shared<HttpRemoteConfigService>(hostile.url("/config"), hostile.url("/config/stream"),
                                                            dataPath("endless"));
    FetchResult result;
    client->fetch(0, [&result](FetchStatus status, std::optional<std::string> error) {
        result = {true, status, std::move(error)};
    });
    ASSERT_TRUE(waitFor([&] { return hostile.connectionCount() == 1; }));
    (void)queue->runUntil([&] { return result.done; }, 200ms);
    queue->advance(HttpRemoteConfigServiceOptions().requestDeadline);
    EXPECT_TRUE(waitFor([&] { return result.done && hostile.openConnectionCount() == 0; }))
        << "the server still sends, " << hostile.bytesSent() << " bytes so far";
    EXPECT_EQ(result.status, FetchStatus::Failure);
}

// Every failed fetch gets one console line with its reason.
TEST_F(RemoteConfigClientTests, EachFailedFetchPrintsOneLineWithItsReason)
{
    auto redirect = Response::withStatus(302);
    redirect.headers.emplace_back("Location", "http://127.0.0.1:1/elsewhere");
    struct Case {
        const char* name;
        Response response;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"deep", Response::json("{\"onboarding\":" + std::string(50'000, '[') + std::string(50'000, ']') + "}"),
         "nested deeper than 64 levels"},
        {"junk", Response::json("\x01\x02 junk"), "not valid JSON"},
        {"timeout", Response::hold(), "no complete answer within 30000 ms"},
        {"redirect", redirect, "redirected to another origin"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        server.setResponse("/config", testCase.response);
        auto client = makeHttp({}, testCase.name);
        ConsoleCapture console;
        FetchResult result;
        client->fetch(0, [&result](FetchStatus status, std::optional<std::string> error) {
            result = {true, status, std::move(error)};
        });
        (void)queue->runUntil([&] { return result.done; }, 1s);
        if (!result.done) queue->advance(HttpRemoteConfigServiceOptions().requestDeadline);
        ASSERT_TRUE(waitFor([&] { return result.done; }));
        EXPECT_EQ(result.status, FetchStatus::Failure);
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_TRUE(console.lines().front().starts_with("RemoteConfig: ")) << console.lines().front();
        EXPECT_NE(console.lines().front().find(testCase.reason), std::string::npos) << console.lines().front();
    }
}

}  // namespace
}  // namespace platform
