#include <gtest/gtest.h>

#include <QNetworkRequest>
#include <QTcpSocket>
#include <QWebSocket>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Party/PartyBackend.h"

// The party server of the party module on 127.0.0.1, with real phones: WebSockets of Qt's
// own and raw TCP connections for what no well-behaved client sends.

namespace platform {
namespace {
using namespace std::chrono_literals;

constexpr auto kDeadline = 10s;

class PartyServerTests : public testing::Test {
protected:
    void SetUp() override
    {
        MainQueue::install(queue);
        auto* backend = PartyBackend::shared();
        ASSERT_NE(backend, nullptr);
        server = backend->makeServer();
        server->onMessage = [this](PhoneId phone, const std::string& message) {
            messages.emplace_back(phone, message);
        };
        server->onPhonesChanged = [this](std::size_t count) { phoneCounts.push_back(count); };
        server->onNotice = [this](const std::string& line) { notices.push_back(line); };
    }

    void TearDown() override
    {
        phones.clear();
        server.reset();
        MainQueue::install(nullptr);
    }

    // Starts the server and answers its address on 127.0.0.1.
    std::string start(PartyServerOptions options = {})
    {
        options.page = "<!DOCTYPE html><title>party</title>";
        options.styleSheet = "body{}";
        options.script = "\"use strict\";";
        const auto addresses = server->start(options);
        EXPECT_FALSE(addresses.empty());
        if (addresses.empty()) return {};
        address = addresses.back();
        EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0U) << address;
        const QUrl url(QString::fromStdString(address));
        port = static_cast<quint16>(url.port());
        code = url.path().mid(1, url.path().size() - 2);
        return address;
    }

    [[nodiscard]] QString origin() const { return "http://127.0.0.1:" + QString::number(port); }

    bool waitFor(const std::function<bool()>& condition) { return queue->runUntil(condition, kDeadline); }

    // A phone's WebSocket to `path` with `origin`, once it has opened or failed.
    struct Phone {
        std::unique_ptr<QWebSocket> socket;
        std::vector<QString> received;
        bool closed = false;
    };
    Phone& connect(const QString& path, const QString& withOrigin)
    {
        auto& phone = *phones.emplace_back(std::make_unique<Phone>());
        phone.socket = std::make_unique<QWebSocket>(withOrigin);
        QObject::connect(phone.socket.get(), &QWebSocket::textMessageReceived,
                         [&phone](const QString& message) { phone.received.push_back(message); });
        QObject::connect(phone.socket.get(), &QWebSocket::disconnected, [&phone] { phone.closed = true; });
        phone.socket->open(QUrl("ws://127.0.0.1:" + QString::number(port) + path));
        waitFor([&phone] { return phone.closed || phone.socket->state() == QAbstractSocket::ConnectedState; });
        return phone;
    }
    Phone& join() { return connect("/" + code + "/live", origin()); }

    // One raw HTTP/1.1 GET; answers the status line and headers.
    QByteArray get(const QByteArray& path, const QByteArray& host)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QByteArray answer;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::connected,
                         [&] { socket.write("GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"); });
        waitFor([&] { return answer.contains("\r\n\r\n"); });
        return answer;
    }

    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    std::unique_ptr<PartyServer> server;
    std::string address;
    quint16 port = 0;
    QString code;
    std::vector<std::pair<PhoneId, std::string>> messages;
    std::vector<std::size_t> phoneCounts;
    std::vector<std::string> notices;
    std::vector<std::unique_ptr<Phone>> phones;
};

TEST_F(PartyServerTests, TheAddressCarriesA128BitCode)
{
    start();
    EXPECT_EQ(code.size(), 32);
    for (const QChar c : code) EXPECT_TRUE(c.isDigit() || (c >= 'a' && c <= 'f')) << code.toStdString();
    const QString first = code;
    server->stop();
    start();
    EXPECT_NE(code, first) << "each start makes a new code";
}

TEST_F(PartyServerTests, OnlyTheAddressWithItsCodeServesThePage)
{
    start();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
    const QByteArray prefix = "/" + code.toUtf8() + "/";
    struct Case {
        QByteArray path;
        QByteArray host;
        QByteArray status;
    };
    const std::vector<Case> cases = {
        {prefix, host, "200"},
        {prefix + "party.css", host, "200"},
        {prefix + "party.js", host, "200"},
        {"/", host, "404"},
        {"/party.js", host, "404"},
        {"/" + QByteArray(32, '0') + "/", host, "404"},
        {prefix.chopped(2) + "/", host, "404"},
        {prefix + "../" + prefix, host, "404"},
        {prefix + "secrets", host, "404"},
        // Another site's name for this address (DNS rebinding).
        {prefix, "evil.example:" + QByteArray::number(port), "403"},
        {prefix, "", "403"},
    };
    for (const auto& c : cases) {
        const QByteArray answer = get(c.path, c.host);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + c.status))
            << c.path.toStdString() << " Host " << c.host.toStdString() << ": " << answer.left(40).toStdString();
    }
    const QByteArray page = get(prefix, host);
    EXPECT_TRUE(page.contains("Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'"));
    EXPECT_TRUE(page.contains("X-Content-Type-Options: nosniff"));
    EXPECT_TRUE(page.contains("Referrer-Policy: no-referrer"));
    EXPECT_TRUE(page.contains("<!DOCTYPE html>"));
}

TEST_F(PartyServerTests, APhoneGetsTheLastStateAndItsMessagesArriveOnTheMainQueue)
{
    start();
    server->broadcast("state 1");
    auto& first = join();
    ASSERT_FALSE(first.closed);
    ASSERT_TRUE(waitFor([&] { return first.received.size() == 1; }));
    EXPECT_EQ(first.received.front(), "state 1") << "a phone joining gets the last state at once";

    auto& second = join();
    ASSERT_TRUE(waitFor([&] { return server->phoneCount() == 2; }));
    server->broadcast("state 2");
    ASSERT_TRUE(waitFor([&] { return first.received.size() == 2 && second.received.size() == 2; }));
    EXPECT_EQ(second.received.back(), "state 2");

    second.socket->sendTextMessage(R"({"type":"swipe"})");
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0].second, R"({"type":"swipe"})");
    server->send(messages[0].first, "to the second only");
    ASSERT_TRUE(waitFor([&] { return second.received.size() == 3; }));
    EXPECT_EQ(second.received.back(), "to the second only");
    EXPECT_EQ(first.received.size(), 2U);

    first.socket->close();
    EXPECT_TRUE(waitFor([&] { return server->phoneCount() == 1; }));
}

TEST_F(PartyServerTests, AWebSocketWithoutTheCodeOrFromAnotherOriginIsRefused)
{
    start();
    server->broadcast("state");
    struct Case {
        const char* what;
        QString path;
        QString origin;
    };
    const std::vector<Case> cases = {
        {"no code", "/live", origin()},
        {"a wrong code", "/" + QString(32, 'a') + "/live", origin()},
        {"the code in another place", "/" + code + "/", origin()},
        {"a foreign Origin", "/" + code + "/live", "http://evil.example"},
        {"an Origin on another port", "/" + code + "/live", "http://127.0.0.1:1"},
        {"no Origin", "/" + code + "/live", ""},
    };
    for (const auto& c : cases) {
        auto& phone = connect(c.path, c.origin);
        EXPECT_TRUE(waitFor([&] { return phone.closed; })) << c.what;
        EXPECT_TRUE(phone.received.empty()) << c.what << ": nothing is sent before the refusal";
    }
    EXPECT_TRUE(phoneCounts.empty()) << "no refused phone counts as joined";
    EXPECT_TRUE(messages.empty());
}

TEST_F(PartyServerTests, TheSeventeenthPhoneIsTurnedAway)
{
    start();
    for (int index = 0; index < 16; ++index) ASSERT_FALSE(join().closed) << "phone " << index + 1;
    ASSERT_TRUE(waitFor([&] { return server->phoneCount() == 16; }));

    auto& seventeenth = join();
    ASSERT_TRUE(waitFor([&] { return seventeenth.closed; }));
    EXPECT_EQ(seventeenth.socket->closeReason(), "full");
    EXPECT_EQ(notices, (std::vector<std::string>{"Party: a phone was turned away: 16 phones have joined"}));

    server->broadcast("still on");
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(phones.begin(), phones.begin() + 16, [](const auto& p) { return p->received.size() == 1; });
    }));
    EXPECT_EQ(server->phoneCount(), 16U);
}

TEST_F(PartyServerTests, AnOversizeMessageClosesThatPhoneAlone)
{
    PartyServerOptions options;
    options.maximumMessageBytes = 1024;
    start(options);
    auto& big = join();
    auto& other = join();
    ASSERT_TRUE(waitFor([&] { return server->phoneCount() == 2; }));

    big.socket->sendTextMessage(QString(1025, 'x'));
    ASSERT_TRUE(waitFor([&] { return big.closed; }));
    EXPECT_EQ(big.socket->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    EXPECT_TRUE(waitFor([&] { return server->phoneCount() == 1; }));

    other.socket->sendTextMessage(QString(1024, 'y'));
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0].second.size(), 1024U) << "a message at the limit passes";
}

TEST_F(PartyServerTests, AFloodIsDroppedWithOneLineAndCostsTheMainQueueNothing)
{
    start();
    auto& flooding = join();
    auto& calm = join();
    ASSERT_TRUE(waitFor([&] { return server->phoneCount() == 2; }));

    const auto began = std::chrono::steady_clock::now();
    for (int index = 0; index < 10'000; ++index) flooding.socket->sendTextMessage("swipe");
    // A ping is answered after every frame before it: its pong means the server has read
    // the whole flood.
    bool ponged = false;
    QObject::connect(flooding.socket.get(), &QWebSocket::pong, [&] { ponged = true; });
    flooding.socket->ping();
    ASSERT_TRUE(waitFor([&] { return ponged; }));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const PartyServerOptions limits;
    queue->runDueTasks();
    EXPECT_LE(static_cast<double>(messages.size()), limits.messageBurst + limits.messagesPerSecond * seconds + 1)
        << "of 10,000 messages only the phone's rate reaches the main queue";
    EXPECT_GE(messages.size(), static_cast<std::size_t>(limits.messageBurst));
    EXPECT_EQ(std::count(notices.begin(), notices.end(),
                         "Party: a phone sends more than 10 messages a second; the rest are dropped"),
              1);
    EXPECT_FALSE(flooding.closed);

    const auto before = messages.size();
    calm.socket->sendTextMessage("calm");
    ASSERT_TRUE(waitFor([&] { return messages.size() == before + 1; }));
    EXPECT_EQ(messages.back().second, "calm") << "another phone keeps its own rate";
}

TEST_F(PartyServerTests, AMalformedFrameClosesThatConnectionAndTheServerGoesOn)
{
    start();
    QTcpSocket raw;
    QByteArray answer;
    QObject::connect(&raw, &QTcpSocket::readyRead, [&] { answer += raw.readAll(); });
    bool disconnected = false;
    QObject::connect(&raw, &QTcpSocket::disconnected, [&] { disconnected = true; });
    raw.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
    raw.write("GET /" + code.toUtf8() + "/live HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              "Sec-WebSocket-Version: 13\r\nOrigin: " +
              origin().toUtf8() + "\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return answer.contains("\r\n\r\n"); }));
    ASSERT_TRUE(answer.startsWith("HTTP/1.1 101")) << answer.toStdString();
    ASSERT_TRUE(waitFor([&] { return server->phoneCount() == 1; }));

    // A text frame that is not masked and announces 2^63 bytes: two rules broken at once.
    raw.write(QByteArray::fromHex("817f7fffffffffffffff") + "junk");
    EXPECT_TRUE(waitFor([&] { return disconnected; }));
    EXPECT_TRUE(waitFor([&] { return server->phoneCount() == 0; }));
    EXPECT_TRUE(messages.empty());

    server->broadcast("state");
    auto& phone = join();
    EXPECT_TRUE(waitFor([&] { return phone.received.size() == 1; })) << "the next phone joins as usual";
}

TEST_F(PartyServerTests, StoppingClosesEveryPhoneAndListensNoMore)
{
    start();
    auto& phone = join();
    ASSERT_TRUE(waitFor([&] { return server->phoneCount() == 1; }));
    server->stop();
    EXPECT_FALSE(server->isRunning());
    ASSERT_TRUE(waitFor([&] { return phone.closed; }));
    EXPECT_EQ(phone.socket->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);

    QTcpSocket probe;
    bool refused = false;
    QObject::connect(&probe, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
        refused = error == QAbstractSocket::ConnectionRefusedError;
    });
    probe.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(waitFor([&] { return refused; })) << "nothing listens once stopped";

    const auto counts = phoneCounts.size();
    queue->runDueTasks();
    EXPECT_EQ(phoneCounts.size(), counts) << "no handler runs after stop";
}

TEST_F(PartyServerTests, AFixedPortIsUsedAndAPortInUseIsReported)
{
    start();
    const quint16 taken = port;
    auto second = PartyBackend::shared()->makeServer();
    std::vector<std::string> lines;
    second->onNotice = [&](const std::string& line) { lines.push_back(line); };
    PartyServerOptions options;
    options.port = taken;
    EXPECT_TRUE(second->start(options).empty());
    EXPECT_FALSE(second->isRunning());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Party: phones cannot join: the server could not listen on any address");
}

}  // namespace
}  // namespace platform
