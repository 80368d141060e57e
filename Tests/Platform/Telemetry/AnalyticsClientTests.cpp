#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Telemetry/AnalyticsClient.h"
#include "Support/FileContents.h"
#include "Support/LocalHttpServer.h"

using platform::AnalyticsClient;

namespace {
constexpr auto kNetworkTimeout = std::chrono::seconds(10);

class AnalyticsClientTests : public testing::Test {
protected:
    void SetUp() override
    {
        previousDataDirectory_ = platform::AppPaths::dataDirectory();
        directory_ =
            std::filesystem::temp_directory_path() / ("analytics-tests-" + std::to_string(::getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
        platform::AppPaths::setDataDirectory(directory_);
        platform::MainQueue::install(queue_);
        acceptBatches(server_, &statuses_, &retryAfter_);
        useCollector("");
    }

    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        platform::MainQueue::install(nullptr);
        platform::DeploymentSettings::load(platform::Bundle::main());
        platform::AppPaths::setDataDirectory(previousDataDirectory_);
        std::filesystem::remove_all(directory_);
    }

    void useCollector(const std::string& address)
    {
        platform::DeploymentSettings::load(platform::Bundle("/nonexistent-bundle"),
                                           {{"AnalyticsCollectorURL", address}});
    }

    AnalyticsClient::Options options() const
    {
        AnalyticsClient::Options options;
        options.batchDelay = 5000;
        options.batchSize = 3;
        options.firstBackoff = 30'000;
        return options;
    }

    bool waitForRequests(std::size_t count)
    {
        return queue_->runUntil([&] { return server_.requests().size() >= count; }, kNetworkTimeout);
    }

    bool waitUntilIdle(const AnalyticsClient& client)
    {
        return queue_->runUntil([&] { return !client.isSending(); }, kNetworkTimeout);
    }

    // The log records of an OTLP/HTTP JSON export request.
    static nlohmann::json recordsIn(const std::string& body)
    {
        return nlohmann::json::parse(body).at("resourceLogs").at(0).at("scopeLogs").at(0).at("logRecords");
    }

    static std::vector<std::string> namesIn(const std::string& body)
    {
        std::vector<std::string> names;
        for (const auto& record : recordsIn(body)) names.push_back(record.at("body").at("stringValue"));
        return names;
    }

    // The collector accepts every batch, after answering `statuses_` in turn (with the
    // Retry-After of `retryAfter_`, when set).
    static void acceptBatches(testsupport::LocalHttpServer& server, std::vector<int>* statuses = nullptr,
                              std::string* retryAfter = nullptr)
    {
        server.setHandler("/v1/logs", [statuses, retryAfter](const testsupport::LocalHttpServer::Request&) {
            if (statuses && !statuses->empty()) {
                const int status = statuses->front();
                statuses->erase(statuses->begin());
                auto response = testsupport::LocalHttpServer::Response::withStatus(status);
                if (retryAfter && !retryAfter->empty()) response.headers.emplace_back("Retry-After", *retryAfter);
                return response;
            }
            return testsupport::LocalHttpServer::Response::json("{}");
        });
    }

    std::shared_ptr<platform::VirtualMainQueue> queue_ = std::make_shared<platform::VirtualMainQueue>();
    testsupport::LocalHttpServer server_;
    std::vector<int> statuses_;
    std::string retryAfter_;
    std::filesystem::path directory_;
    std::filesystem::path previousDataDirectory_;
};
}  // namespace

TEST_F(AnalyticsClientTests, LogsEachEventAsOneLineAndReadersSkipATornLine)
{
    {
        AnalyticsClient client(options());
        client.logEvent("zq_first_open");
        queue_->advance(1500);
        client.logEvent("pack_chosen", {{"pack", "party"}, {"mode", "zarvish"}});
    }
    const auto start = platform::VirtualMainQueue::kDefaultWallStartSeconds * 1000;
    EXPECT_EQ(AnalyticsClient::readLog(), (std::vector<AnalyticsClient::Event>{
                                              {"zq_first_open", {}, start},
                                              {"pack_chosen", {{"mode", "zarvish"}, {"pack", "party"}}, start + 1500},
                                          }));
    EXPECT_FALSE(std::filesystem::exists(AnalyticsClient::outboxFile())) << "no collector, no outbox";

    // A crash in the middle of a write leaves a line without its end.
    {
        std::ofstream(AnalyticsClient::logFile(), std::ios::app) << R"({"event":"torn","parame)";
    }
    AnalyticsClient(options()).logEvent("after_crash");

    const auto events = AnalyticsClient::readLog();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].name, "after_crash");
    const auto text = fileContents(AnalyticsClient::logFile()).value();
    EXPECT_NE(text.find("\n{\"event\":\"after_crash\""), std::string::npos) << text;
}

TEST_F(AnalyticsClientTests, SendsABatchAfterTheDelayOrAtOnceWhenFull)
{
    useCollector(server_.url("/"));
    AnalyticsClient client(options());
    client.logEvent("first", {{"key", "value"}});
    queue_->advance(1000);
    client.logEvent("second");
    queue_->advance(3999);
    EXPECT_FALSE(client.isSending()) << "the batch waits 5 s from its first event";

    queue_->advance(1);
    ASSERT_TRUE(waitForRequests(1));
    const auto& request = server_.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/logs") << "the endpoint's logs, its trailing slash aside";
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    const auto records = recordsIn(request.body);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("attributes"), nlohmann::json::parse(R"([
        {"key": "event.name", "value": {"stringValue": "first"}},
        {"key": "key", "value": {"stringValue": "value"}}])"));
    EXPECT_EQ(records[0].at("timeUnixNano"),
              std::to_string(platform::VirtualMainQueue::kDefaultWallStartSeconds) + "000000000");
    EXPECT_EQ(records[1].at("timeUnixNano"),
              std::to_string(platform::VirtualMainQueue::kDefaultWallStartSeconds + 1) + "000000000");
    ASSERT_TRUE(waitUntilIdle(client));
    EXPECT_TRUE(client.pendingEvents().empty());
    EXPECT_EQ(fileContents(AnalyticsClient::outboxFile()), "[]");

    for (const char* name : {"a", "b", "c", "d"}) client.logEvent(name);
    queue_->runDueTasks();
    ASSERT_TRUE(waitForRequests(2)) << "three waiting events make a full batch";
    EXPECT_EQ(namesIn(server_.requests()[1].body), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(waitUntilIdle(client));
    queue_->advance(5000);
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_EQ(namesIn(server_.requests()[2].body), (std::vector<std::string>{"d"}));
    EXPECT_EQ(AnalyticsClient::readLog().size(), 6u);
}

TEST_F(AnalyticsClientTests, KeepsEventsUntilTheCollectorAcceptsThem)
{
    useCollector(server_.url("/"));
    statuses_ = {500};
    platform::ConsoleCapture console;
    AnalyticsClient client(options());
    client.logEvent("first");
    queue_->advance(5000);
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(waitUntilIdle(client));
    queue_->runDueTasks();
    ASSERT_EQ(client.pendingEvents().size(), 1u);
    EXPECT_TRUE(console.contains("Analytics: the collector did not take 1 events (status 500); retrying in 30000 ms"))
        << (console.lines().empty() ? "" : console.lines().back());

    client.logEvent("during_backoff");
    queue_->advance(29'999);
    // A send starts inside the task that makes it: none has started by now.
    EXPECT_FALSE(client.isSending()) << "nothing is sent before the back-off ends";
    EXPECT_EQ(server_.requests().size(), 1u);

    queue_->advance(1);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(namesIn(server_.requests()[1].body), (std::vector<std::string>{"first", "during_backoff"}));
    ASSERT_TRUE(waitUntilIdle(client));
    queue_->runDueTasks();
    EXPECT_TRUE(client.pendingEvents().empty());
}

TEST_F(AnalyticsClientTests, UnsentEventsSurviveIntoTheNextClient)
{
    useCollector(server_.url("/"));
    server_.shutDown();
    {
        platform::ConsoleCapture console;
        AnalyticsClient client(options());
        client.logEvent("before_restart", {{"n", "1"}});
        queue_->advance(5000);
        ASSERT_TRUE(waitUntilIdle(client));
        queue_->runDueTasks();
        EXPECT_EQ(client.pendingEvents().size(), 1u);
    }

    testsupport::LocalHttpServer collector;
    acceptBatches(collector);
    useCollector(collector.url(""));
    AnalyticsClient client(options());
    ASSERT_EQ(client.pendingEvents().size(), 1u);
    EXPECT_EQ(client.pendingEvents()[0].parameters.at("n"), "1");
    queue_->advance(5000);
    ASSERT_TRUE(queue_->runUntil([&] { return client.pendingEvents().empty(); }, kNetworkTimeout));
    ASSERT_EQ(collector.requests().size(), 1u);
    EXPECT_EQ(namesIn(collector.requests()[0].body), (std::vector<std::string>{"before_restart"}));
}

TEST_F(AnalyticsClientTests, AnUnreadableOutboxIsSetAsideAndTheClientStartsAfresh)
{
    useCollector(server_.url("/"));
    ASSERT_TRUE(platform::writeFileAtomically(AnalyticsClient::outboxFile(), "[{\"event\":"));
    platform::ConsoleCapture console;
    AnalyticsClient client(options());
    EXPECT_TRUE(client.pendingEvents().empty());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("Analytics: the outbox " + AnalyticsClient::outboxFile().string(), 0), 0u);
    auto aside = AnalyticsClient::outboxFile();
    aside += ".unreadable-" + std::to_string(platform::VirtualMainQueue::kDefaultWallStartSeconds);
    EXPECT_EQ(fileContents(aside), "[{\"event\":");
}

TEST_F(AnalyticsClientTests, AnAddressThatIsNotHttpTurnsSendingOff)
{
    useCollector("ftp://collector.example/");
    platform::ConsoleCapture console;
    AnalyticsClient client(options());
    EXPECT_FALSE(client.collectorUrl());
    EXPECT_TRUE(
        console.contains("Analytics: ignoring the collector address \"ftp://collector.example/\": it is not "
                         "an http or https address"));
    client.logEvent("kept_locally");
    EXPECT_TRUE(client.pendingEvents().empty());
    EXPECT_EQ(AnalyticsClient::readLog().size(), 1u);
}

TEST_F(AnalyticsClientTests, ARetryWaitsWhatRetryAfterAsks)
{
    useCollector(server_.url(""));
    const struct {
        int status;
        std::string retryAfter;
        platform::Milliseconds wait;
    } cases[] = {
        {503, "Fri, 15 Jan 2027 08:00:12 GMT", 12'000},  // 12 s after the virtual clock's start
        {429, "7", 7'000},
        {503, "0", 1'000},      // never again at once
        {502, "soon", 30'000},  // not a wait: the client's own back-off
        {502, "Fri, 15 Ja 2027 08:00:12 GMT", 30'000},
    };
    ASSERT_EQ(platform::VirtualMainQueue::kDefaultWallStartSeconds, 1'800'000'000) << "the date above assumes it";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retryAfter);
        statuses_ = {c.status};
        retryAfter_ = c.retryAfter;
        const auto before = server_.requests().size();
        AnalyticsClient client(options());
        platform::ConsoleCapture console;
        client.logEvent("one");
        client.sendNow();
        queue_->runDueTasks();
        ASSERT_TRUE(waitUntilIdle(client));
        queue_->runDueTasks();
        EXPECT_TRUE(console.contains("Analytics: the collector did not take 1 events (status " +
                                     std::to_string(c.status) + "); retrying in " + std::to_string(c.wait) + " ms"));
        queue_->advance(c.wait - 1);
        EXPECT_FALSE(client.isSending());
        queue_->advance(1);
        ASSERT_TRUE(waitForRequests(before + 2));
        ASSERT_TRUE(waitUntilIdle(client));
        queue_->runDueTasks();
        EXPECT_TRUE(client.pendingEvents().empty());
    }
}

TEST_F(AnalyticsClientTests, ABatchTheCollectorRefusesIsDroppedAndTheNextOneGoes)
{
    useCollector(server_.url(""));
    statuses_ = {400};
    platform::ConsoleCapture console;
    AnalyticsClient client(options());
    for (const char* name : {"a", "b", "c", "d"}) client.logEvent(name);
    queue_->runDueTasks();
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(waitUntilIdle(client));
    queue_->runDueTasks();
    EXPECT_TRUE(console.contains("Analytics: the collector refused 3 events (status 400); dropped them (they stay in " +
                                 AnalyticsClient::logFile().string() + ")"));
    ASSERT_EQ(client.pendingEvents().size(), 1u);
    queue_->advance(5000);
    ASSERT_TRUE(waitForRequests(2)) << "a refusal is no reason to back off";
    EXPECT_EQ(namesIn(server_.requests()[1].body), (std::vector<std::string>{"d"}));
    EXPECT_EQ(AnalyticsClient::readLog().size(), 4u);
}

TEST_F(AnalyticsClientTests, TheResourceNamesTheServiceAndAnInstallationKeptInTheDataFolder)
{
    useCollector(server_.url(""));
    std::string firstId;
    for (int launch = 0; launch < 2; ++launch) {
        AnalyticsClient client(options());
        client.logEvent("open");
        client.sendNow();
        queue_->runDueTasks();
        ASSERT_TRUE(waitForRequests(static_cast<std::size_t>(launch) + 1));
        ASSERT_TRUE(waitUntilIdle(client));
        const auto resource =
            nlohmann::json::parse(server_.requests().back().body).at("resourceLogs").at(0).at("resource");
        std::map<std::string, std::string> attributes;
        for (const auto& attribute : resource.at("attributes")) {
            attributes[attribute.at("key")] = attribute.at("value").at("stringValue");
        }
        EXPECT_EQ(attributes.at("service.name"), platform::Bundle::main().infoString("CFBundleExecutable"));
        EXPECT_EQ(attributes.at("service.version"), platform::Bundle::main().infoString("CFBundleShortVersionString"));
        const auto id = attributes.at("app.installation.id");
        EXPECT_EQ(id.size(), 36u);
        if (launch == 0) {
            firstId = id;
            EXPECT_EQ(fileContents(AnalyticsClient::installationIdFile()), id + "\n");
        } else {
            EXPECT_EQ(id, firstId) << "the id outlives the process";
        }
    }

    ASSERT_TRUE(platform::writeFileAtomically(AnalyticsClient::installationIdFile(), "not an id"));
    platform::ConsoleCapture console;
    const auto fresh = AnalyticsClient::installationId();
    EXPECT_NE(fresh, firstId);
    EXPECT_EQ(fileContents(AnalyticsClient::installationIdFile()), fresh + "\n");
    EXPECT_EQ(console.lines().size(), 1u);
}
