#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <string>

#include "Support/AutomationProcess.h"
#include "Support/LocalHttpServer.h"
#include "Support/TemporaryDirectory.h"

// The end of a real process, in a window, while every network client of the game has a
// request on its way: what the clients hold goes before the statics it uses. Run under
// the address sanitizer, a use after free at exit fails the run here.

namespace {

using testsupport::LocalHttpServer;

const std::string kValues =
    R"({"onboarding":"onboarding_v1",)"
    R"("ratingPopUp":"{\"home\":{\"enable\":true},\"game\":{\"enable\":true,\"count\":15}}",)"
    R"("ads_config":"{\"interstital\":{\"enable\":true,\"time\":90,\"count\":10},\"banner\":{\"enable\":true},)"
    R"(\"rewarded\":{\"enable\":false}}"})";

struct Ended {
    bool quit = false;  // on its own, in time
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    std::string errors;
};

// Runs the game in a window until it quits by itself, while this process's event loop
// serves `server`.
Ended runGame(const TemporaryDirectory& data, const LocalHttpServer& server, int quitAfterFirstFrame)
{
    QProcess app;
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(QString::fromStdString(AutomationProcess::builtExecutable("zarvish").string()),
              {"--data-dir", QString::fromStdString(data.path().string()), "--quit-after-first-frame",
               QString::number(quitAfterFirstFrame), "--set",
               QString::fromStdString("RemoteConfigURL=" + server.url("/config")), "--set",
               QString::fromStdString("AdServerURL=" + server.url("/vast")), "--set",
               QString::fromStdString("AnalyticsCollectorURL=" + server.url("/otlp"))});
    Ended ended;
    if (!app.waitForStarted(10'000)) return ended;
    QElapsedTimer waited;
    waited.start();
    while (app.state() != QProcess::NotRunning && waited.elapsed() < 60'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        app.waitForFinished(5);
    }
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished();
        return ended;
    }
    ended = {true, app.exitStatus(), app.exitCode(), app.readAllStandardError().toStdString()};
    return ended;
}

void expectCleanEnd(const Ended& ended)
{
    ASSERT_TRUE(ended.quit) << "the game did not quit";
    EXPECT_EQ(ended.status, QProcess::NormalExit) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("Sanitizer"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("runtime error"), std::string::npos) << ended.errors;
}

TEST(ProcessExitTests, AWindowQuitsCleanlyWithTheConfigurationStreamAdAndAnalyticsRequestsOnTheirWay)
{
    TemporaryDirectory data;
    LocalHttpServer server;
    server.setResponse("/config", LocalHttpServer::Response::json(kValues));
    server.setResponse("/config/stream", LocalHttpServer::Response::stream());
    server.setResponse("/vast", LocalHttpServer::Response::hold());
    server.setResponse("/otlp/v1/logs", LocalHttpServer::Response::hold());

    // Past the onboarding, the game follows the change stream; the first open is still to
    // be logged, and its batch leaves 5 s after the launch. The quit comes later.
    data.write("UserDefaults.json", R"({"isFirstLaunch": "false"})");
    expectCleanEnd(runGame(data, server, 6500));
    for (const char* path : {"/config", "/config/stream", "/vast", "/otlp/v1/logs"}) {
        EXPECT_GE(server.requestCount(path), 1u) << path << " was not asked for before the quit";
    }
}

}  // namespace
