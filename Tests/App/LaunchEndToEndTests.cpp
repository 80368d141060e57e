#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Foundation/AppPaths.h"
#include "Support/AutomationProcess.h"
#include "Support/TemporaryDirectory.h"

namespace {
using nlohmann::json;

// Zarvish itself under the automation driver, on virtual time, with its own data folder.
class Zarvish : public AutomationProcess {
public:
    explicit Zarvish(const std::filesystem::path& dataFolder, const QStringList& more = {})
        : AutomationProcess(builtExecutable("zarvish"), QStringList{"--automation", "--virtual-time", "--data-dir",
                                                                    QString::fromStdString(dataFolder.string())} +
                                                            more)
    {
    }

    json advance(int ms) { return sendCommand({{"cmd", "advance"}, {"ms", ms}}); }
    json stack() { return sendCommand({{"cmd", "screens"}})["stack"]; }
    std::vector<std::string> console()
    {
        return sendCommand({{"cmd", "console"}})["lines"].get<std::vector<std::string>>();
    }
    json defaults() { return sendCommand({{"cmd", "defaults"}})["values"]; }
    json tapText(const std::string& text) { return sendCommand({{"cmd", "tap"}, {"text", text}}); }
    json find(const json& query)
    {
        json command = query;
        command["cmd"] = "find";
        return sendCommand(command)["views"];
    }
    // The three presses of "Continue" that end the onboarding.
    void finishOnboarding()
    {
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(tapText("Continue")["ok"], true) << "page " << page;
            advance(1000);
        }
    }
    void quit()
    {
        send(R"({"cmd":"quit"})");
        waitForExit(10'000);
    }
};

bool hasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.rfind(prefix, 0) == 0; });
}

TEST(LaunchEndToEndTests, AFirstLaunchGoesThroughTheOnboardingAndALaterOneStraightHome)
{
    TemporaryDirectory data;
    {
        Zarvish app(data.path());
        ASSERT_TRUE(app.started());
        app.advance(100);
        const auto lines = app.console();
        for (const char* expected :
             {"EVENT TRACKING: ====> EVEN: zq_first_open", "RC FETCH", "RC 2: ", "RC 3: ", "RC GET ALL VALUE!!!"}) {
            EXPECT_TRUE(hasLine(lines, expected)) << expected;
        }
        EXPECT_EQ(app.defaults()["isFirstOpen"], "false");
        EXPECT_EQ(app.stack(), (json{"RootViewController"}));

        app.advance(2000 + 500);
        EXPECT_EQ(app.stack(), (json{"RootViewController", "OnBoardingViewController"}));
        app.finishOnboarding();
        EXPECT_EQ(app.stack(), (json{"TabBarViewController"}));
        EXPECT_EQ(app.defaults()["isFirstLaunch"], "false");
        app.quit();
    }
    {
        Zarvish app(data.path());
        ASSERT_TRUE(app.started());
        app.advance(100);
        EXPECT_FALSE(hasLine(app.console(), "EVENT TRACKING")) << "the first open is logged once";
        app.advance(2500);
        EXPECT_EQ(app.stack(), (json{"RootViewController", "TabBarViewController"}));
        app.quit();
    }
}

TEST(LaunchEndToEndTests, AReturnToTheForegroundIsHandledOnlyAfterTheFirstRun)
{
    TemporaryDirectory data;
    Zarvish app(data.path());
    ASSERT_TRUE(app.started());
    app.advance(2600);
    const auto lifeCycle = [&](const char* event) { return app.sendCommand({{"cmd", "app"}, {"event", event}}); };

    // During the first run the flag is set and stays set.
    EXPECT_EQ(lifeCycle("background")["ok"], true);
    EXPECT_EQ(app.defaults()["isEnterBackground"], "true");
    EXPECT_EQ(app.sendCommand({{"cmd", "platform"}})["speech_stops"], 1) << "speech stops in the background";
    lifeCycle("active");
    EXPECT_EQ(app.defaults()["isEnterBackground"], "true");

    app.finishOnboarding();
    // After it, with the remote values in, the return clears it.
    lifeCycle("background");
    lifeCycle("active");
    EXPECT_EQ(app.defaults()["isEnterBackground"], "false");
    app.quit();
}

TEST(LaunchEndToEndTests, LinesPrintedBeforeTheDriverStartsStayOffTheAnswers)
{
    TemporaryDirectory data;
    TemporaryDirectory resources;
    std::filesystem::copy(platform::AppPaths::resourcesDirectory(), resources.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    resources.write("Info.json", "{broken");

    Zarvish app(data.path(), {"--resources", QString::fromStdString(resources.path().string())});
    ASSERT_TRUE(app.started());
    const auto answer = app.sendCommand({{"cmd", "console"}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_TRUE(hasLine(answer["lines"].get<std::vector<std::string>>(), "Bundle: ignoring unreadable "))
        << answer.dump();
    app.quit();
}

TEST(LaunchEndToEndTests, OnlyLinksWithTheHomePrefixAreAccepted)
{
    TemporaryDirectory data;
    Zarvish app(data.path());
    ASSERT_TRUE(app.started());
    for (const auto& [url, handled] : std::vector<std::pair<std::string, bool>>{{"zarvish://home", true},
                                                                                {"zarvish://home/x?y=1", true},
                                                                                {"zarvish://other", false},
                                                                                {"ZARVISH://home", false}}) {
        EXPECT_EQ(app.sendCommand({{"cmd", "open_url"}, {"url", url}})["handled"], handled) << url;
    }
    app.quit();
}

TEST(LaunchEndToEndTests, TwoPacksChosenOnTheHomeStartAGameWithTheirCards)
{
    TemporaryDirectory data;
    {
        Zarvish app(data.path());
        ASSERT_TRUE(app.started());
        app.advance(2600);
        app.finishOnboarding();
        ASSERT_EQ(app.stack(), (json{"TabBarViewController"}));

        // The first two packs of the grid, found by their item index, tapped where they are.
        int cards = 0;
        for (const int item : {0, 1}) {
            const auto tiles = app.find({{"type", "CategoryCollectionViewCell"}});
            const auto tile =
                std::find_if(tiles.begin(), tiles.end(), [&](const json& node) { return node["index"] == item; });
            ASSERT_NE(tile, tiles.end()) << "item " << item;
            const auto& frame = (*tile)["frame"];
            const double x = frame[0].get<double>() + frame[2].get<double>() / 2;
            const double y = frame[1].get<double>() + frame[3].get<double>() / 4;
            EXPECT_EQ(app.sendCommand({{"cmd", "tap"}, {"x", x}, {"y", y}})["ok"], true);
            // The tile's own count label lies inside the tile's frame.
            for (const auto& label : app.find({{"id", "numberCardsLabel"}})) {
                const auto& at = label["frame"];
                if (at[0] >= frame[0] && at[0] < frame[0].get<double>() + frame[2].get<double>() && at[1] >= frame[1] &&
                    at[1] < frame[1].get<double>() + frame[3].get<double>()) {
                    cards += std::stoi(label["text"].get<std::string>());
                }
            }
        }
        const std::string totals = "2 topics, " + std::to_string(cards) + " cards";
        EXPECT_EQ(app.find({{"text", totals}}).size(), 1u) << totals;

        app.tapText("Play Now");
        app.advance(1000);
        EXPECT_EQ(app.stack(), (json{"TabBarViewController", "CardViewController"}));
        const auto progress = app.find({{"id", "numberTopicsLabel"}});
        ASSERT_EQ(progress.size(), 1u);
        EXPECT_EQ(progress[0]["text"], "2 Topics, 1/" + std::to_string(cards) + " cards");
        app.quit();
    }
}
}  // namespace
