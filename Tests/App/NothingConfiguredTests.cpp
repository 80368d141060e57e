#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Support/EnvironmentScope.h"
#include "Support/TemporaryDirectory.h"
#include "Support/ZarvishProcess.h"

namespace {

std::string memoryMapOf(qint64 pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

// With the shipped deployment settings and no settings file of the user's, the game
// takes its remote values from the bundle, keeps its analytics in the data folder and
// shows house ads: it never loads the HTTP stack, so no request can leave the machine.
TEST(NothingConfiguredTests, TheGameRunsOfflineWithoutEverLoadingTheNetwork)
{
    TemporaryDirectory data;
    TemporaryDirectory config;
    EnvironmentScope noUserSettings("XDG_CONFIG_HOME", config.path().c_str());
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    app.lifeCycle("background");
    app.lifeCycle("active");
    app.advance(60'000);

    const auto lines = app.console();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RC GET ALL VALUE!!!"), lines.end());
    const auto maps = memoryMapOf(app.process().processId());
    ASSERT_NE(maps.find("zarvish"), std::string::npos) << "the process's memory map was not read";
    EXPECT_EQ(maps.find("libzarvish-network.so"), std::string::npos) << "the network module was loaded";
    EXPECT_EQ(maps.find("libQt6Network"), std::string::npos) << "Qt Network was loaded";
    EXPECT_TRUE(std::filesystem::exists(data.path() / "analytics.log")) << "the local log is kept";
    for (const char* sent : {"analytics-outbox.json", "installation-id", "RemoteConfigCache.json"}) {
        EXPECT_FALSE(std::filesystem::exists(data.path() / sent)) << sent;
    }
    app.quit();
}

}  // namespace
