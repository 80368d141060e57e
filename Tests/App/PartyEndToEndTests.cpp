#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <regex>

#include "Support/TemporaryDirectory.h"
#include "Support/ZarvishProcess.h"

// The driver's `party` command on the whole game: the address it answers serves the phone
// page, and nothing listens on it once the party is off. The phones' own side is the
// browser test's (PartyBrowserTests).

namespace {

using nlohmann::json;

// One GET of `url` on its own connection; answers the status line, or what went wrong.
std::string statusLine(const QUrl& url)
{
    QTcpSocket socket;
    QByteArray answer;
    std::string problem;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        socket.write("GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: " + url.authority().toUtf8() + "\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { problem = socket.errorString().toStdString(); });
    socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    QElapsedTimer waited;
    waited.start();
    while (!answer.contains("\r\n") && problem.empty() && waited.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return problem.empty() ? answer.left(answer.indexOf("\r\n")).toStdString() : "error: " + problem;
}

TEST(PartyEndToEndTests, ThePartyCommandOpensTheAddressItAnswersAndClosesIt)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();

    EXPECT_EQ(app.sendCommand({{"cmd", "party"}, {"state", "maybe"}})["ok"], false);
    EXPECT_EQ(app.sendCommand({{"cmd", "party"}})["ok"], false);

    const json on = app.sendCommand({{"cmd", "party"}, {"state", "on"}});
    ASSERT_EQ(on["ok"], true) << on.dump();
    EXPECT_EQ(on["phones"], 0);
    ASSERT_TRUE(on["url"].is_string());
    const std::string address = on["url"];
    EXPECT_TRUE(std::regex_match(address, std::regex(R"(http://[0-9.]+:[0-9]+/[0-9a-f]{32}/)"))) << address;
    EXPECT_EQ(app.sendCommand({{"cmd", "party"}, {"state", "on"}})["url"], address) << "on again keeps the party";

    // The address may be a local-network one; the same port and code answer on 127.0.0.1.
    QUrl url(QString::fromStdString(address));
    url.setHost("127.0.0.1");
    EXPECT_EQ(statusLine(url), "HTTP/1.1 200 OK");

    const json off = app.sendCommand({{"cmd", "party"}, {"state", "off"}});
    EXPECT_EQ(off["ok"], true);
    EXPECT_TRUE(off["url"].is_null());
    EXPECT_EQ(statusLine(url).rfind("error: ", 0), 0U) << "nothing listens once the party is off";
    app.quit();
}

TEST(PartyEndToEndTests, ThePortSettingFixesThePortAndOneThatIsNoPortIsSaidSo)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const auto free = probe.serverPort();
    probe.close();
    {
        TemporaryDirectory data;
        ZarvishProcess app(data.path(), {"--set", "PartyPort=" + QString::number(free)});
        ASSERT_TRUE(app.started());
        app.reachHome();
        const json on = app.sendCommand({{"cmd", "party"}, {"state", "on"}});
        ASSERT_TRUE(on["url"].is_string()) << on.dump();
        EXPECT_EQ(QUrl(QString::fromStdString(on["url"].get<std::string>())).port(), free);
        app.quit();
    }
    TemporaryDirectory data;
    ZarvishProcess app(data.path(), {"--set", "PartyPort=70000"});
    ASSERT_TRUE(app.started());
    app.reachHome();
    (void)app.console();
    const json on = app.sendCommand({{"cmd", "party"}, {"state", "on"}});
    ASSERT_TRUE(on["url"].is_string()) << on.dump();
    const auto lines = app.console();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Party: PartyPort \"70000\" is not a port from 1 to 65535; the system chooses one"),
              lines.end());
    app.quit();
}

}  // namespace
