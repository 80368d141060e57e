#include <gtest/gtest.h>

#include <optional>

#include "Platform/Ads/AdHttpClient.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/HostileHttpServer.h"
#include "Support/LocalHttpServer.h"

namespace platform {
namespace {
using namespace std::chrono_literals;

class AdHttpClientTests : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::install(queue); }
    void TearDown() override
    {
        client.reset();
        MainQueue::install(nullptr);
    }

    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    std::unique_ptr<AdHttpClient> client = std::make_unique<AdHttpClient>();
};

// A server that sends header lines without end, faster than they are read: the fetch
// fails by its deadline at the latest, and the connection is really closed.
TEST_F(AdHttpClientTests, AnEndlessHeaderEndsTheFetchAndItsConnection)
{
    testsupport::HostileHttpServer server;
    server.answer("HTTP/1.1 200 OK\r\n", "X-Filler: " + std::string(64, 'a') + "\r\n");
    std::optional<AdHttpResponse> response;
    client->get(server.url("/ad"), 64 * 1024, 8000, [&](AdHttpResponse answer) { response = std::move(answer); });
    ASSERT_TRUE(queue->runUntil([&] { return server.connectionCount() == 1; }, 5s));
    (void)queue->runUntil([&] { return response.has_value(); }, 200ms);
    queue->advance(8000);
    EXPECT_TRUE(queue->runUntil([&] { return response && server.openConnectionCount() == 0; }, 5s))
        << "the server still sends, " << server.bytesSent() << " bytes so far";
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
}

// Tracking pings go out a few at a time; a flood beyond the waiting room is dropped
// with one line.
TEST_F(AdHttpClientTests, PingsAreBoundedInFlightAndBeyondTheWaitingRoom)
{
    testsupport::LocalHttpServer server;
    server.setResponse("/track", testsupport::LocalHttpServer::Response::hold());
    ConsoleCapture console;
    for (int index = 0; index < 500; ++index) client->ping(server.url("/track?n=" + std::to_string(index)));
    EXPECT_LE(client->requestsInFlight(), AdHttpClient::kMaximumPingsInFlight);
    ASSERT_TRUE(queue->runUntil([&] { return server.requests().size() >= AdHttpClient::kMaximumPingsInFlight; }, 5s));
    (void)queue->runUntil([] { return false; }, 200ms);
    EXPECT_EQ(server.requests().size(), AdHttpClient::kMaximumPingsInFlight);
    EXPECT_EQ(console.lines().size(), 1u);

    // Each answered ping lets a waiting one go; the dropped ones never do.
    server.setResponse("/track", testsupport::LocalHttpServer::Response::withStatus(204));
    queue->advance(10'000);
    const auto most = AdHttpClient::kMaximumPingsInFlight + AdHttpClient::kMaximumWaitingPings;
    ASSERT_TRUE(
        queue->runUntil([&] { return client->requestsInFlight() == 0 && server.requests().size() >= most; }, 10s));
    (void)queue->runUntil([] { return false; }, 200ms);
    EXPECT_EQ(server.requests().size(), most);
}

}  // namespace
}  // namespace platform
