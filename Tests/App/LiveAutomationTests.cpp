#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

#include "Support/AutomationProcess.h"
#include "Support/LocalHttpServer.h"
#include "Support/TemporaryDirectory.h"

// The driver and the real input of the application: live between commands on real time,
// and on virtual time delivering network answers without letting time pass (`settle`).

namespace {

using nlohmann::json;
using testsupport::LocalHttpServer;

const std::string kValues =
    R"({"ratingPopup":"{\"home\":{\"enable\":false},\"game\":{\"enable\":false,\"count\":3}}"})";

QStringList zarvishArguments(const TemporaryDirectory& data, const LocalHttpServer& server, bool virtualTime)
{
    QStringList arguments{"--automation", "--data-dir", QString::fromStdString(data.path().string()), "--set",
                          QString::fromStdString("RemoteConfigURL=" + server.url("/config"))};
    if (virtualTime) arguments.insert(1, "--virtual-time");
    return arguments;
}

// Handles this process's events (the server's) until `condition` holds or 20 s pass.
bool serveUntil(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 20'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

TEST(LiveAutomationTests, OnRealTimeTheApplicationFetchesItsConfigurationWhileNoCommandComes)
{
    TemporaryDirectory data;
    LocalHttpServer server;
    server.setResponse("/config", LocalHttpServer::Response::json(kValues));
    AutomationProcess app(AutomationProcess::builtExecutable("zarvish"), zarvishArguments(data, server, false));
    ASSERT_TRUE(app.started());

    // No command is sent: the fetch can only start if the main loop runs meanwhile.
    EXPECT_TRUE(serveUntil([&] { return server.requestCount("/config") >= 1; }));
    EXPECT_EQ(app.sendCommand({{"cmd", "settle"}})["pending"], 0);
    // Real time passes in `advance`: the launch routes to the onboarding by itself.
    bool onboarding = false;
    for (int step = 0; step < 40 && !onboarding; ++step) {
        EXPECT_EQ(app.sendCommand({{"cmd", "advance"}, {"ms", 250}})["ok"], true);
        onboarding = app.sendCommand({{"cmd", "find"}, {"text", "Continue"}})["views"].size() == 1;
    }
    EXPECT_TRUE(onboarding);
    EXPECT_EQ(app.sendCommand({{"cmd", "quit"}}), (json{{"ok", true}}));
    EXPECT_TRUE(app.waitForExit(10'000));
}

TEST(LiveAutomationTests, SettleWaitsForTheAnswerOnTheWayWithoutLettingVirtualTimePass)
{
    TemporaryDirectory data;
    LocalHttpServer server;
    bool holding = true;
    server.setHandler("/config", [&](const LocalHttpServer::Request&) {
        return holding ? LocalHttpServer::Response::hold() : LocalHttpServer::Response::json(kValues);
    });
    AutomationProcess app(AutomationProcess::builtExecutable("zarvish"), zarvishArguments(data, server, true));
    ASSERT_TRUE(app.started());

    const json started = app.sendCommand({{"cmd", "advance"}, {"ms", 100}})["now_ms"];
    ASSERT_TRUE(serveUntil([&] { return server.requestCount("/config") >= 1; }));
    // A server that does not answer: the request stays in flight until the time-out.
    EXPECT_EQ(app.sendCommand({{"cmd", "settle"}, {"timeout_ms", 200}}), (json{{"ok", true}, {"pending", 1}}));
    EXPECT_EQ(app.sendCommand({{"cmd", "settle"}, {"timeout_ms", -1}})["ok"], false);

    holding = false;
    server.dropStreams();
    server.shutDown();
    // The held connection is closed: the answer (a failure) arrives and is handled.
    EXPECT_EQ(app.sendCommand({{"cmd", "settle"}}), (json{{"ok", true}, {"pending", 0}}));
    EXPECT_EQ(app.sendCommand({{"cmd", "advance"}, {"ms", 0}})["now_ms"], started) << "settling let no time pass";
    EXPECT_EQ(app.sendCommand({{"cmd", "quit"}}), (json{{"ok", true}}));
    EXPECT_TRUE(app.waitForExit(10'000));
}

}  // namespace
