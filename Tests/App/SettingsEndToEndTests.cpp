#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/PlatformModule.h"
#include "Support/EnvironmentScope.h"
#include "Support/TemporaryDirectory.h"
#include "Support/ZarvishProcess.h"

namespace {
using nlohmann::json;

// Starts the application and walks it to the home, past the onboarding of a first run.
void startHome(ZarvishProcess& app)
{
    ASSERT_TRUE(app.started());
    app.reachHome();
    // Braces around one string build a one-element array, so this compares the whole stack and
    // fails if another screen lies above the home.
    ASSERT_EQ(app.stack(), (json{"TabBarViewController"}));
}

// Expected values are read from the bundled file, so a new version number or support address needs
// no change in the tests.
json bundledInfo()
{
    std::ifstream file(platform::AppPaths::resourcesDirectory() / "Info.json");
    return json::parse(file);
}

// From the home, the first pack's card screen.
void playFirstPack(ZarvishProcess& app)
{
    const auto tiles = app.find({{"type", "CategoryCollectionViewCell"}});
    // The tile is picked by its reported index, so the order in which the views are listed does
    // not matter.
    const auto tile = std::find_if(tiles.begin(), tiles.end(), [](const json& node) { return node["index"] == 0; });
    ASSERT_NE(tile, tiles.end());
    const auto& frame = (*tile)["frame"];
    // The frame is x, y, width, height. A frame of [20, 100, 160, 200] is tapped at (100, 150):
    // halfway across and a quarter of the way down.
    app.sendCommand({{"cmd", "tap"},
                     {"x", frame[0].get<double>() + frame[2].get<double>() / 2},
                     {"y", frame[1].get<double>() + frame[3].get<double>() / 4}});
    app.tapAndSettle({{"text", "Play Now"}});
    ASSERT_EQ(app.stack().back(), "CardViewController");
}

TEST(SettingsEndToEndTests, TheSettingsScreenWritesToSupportChangesTheIconAndGoesBack)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
    startHome(app);

    EXPECT_EQ(app.tapAndSettle({{"id", "settingsButton"}})["ok"], true);
    EXPECT_EQ(app.stack(), (json{"TabBarViewController", "SettingViewController"}));
    for (const char* header : {"APP", "OUR APPS", "ABOUT"})
        EXPECT_EQ(app.find({{"text", header}}).size(), 1u) << header;

    EXPECT_EQ(app.tapAndSettle({{"text", "Contact Support"}})["ok"], true);
    EXPECT_EQ(app.tapAndSettle({{"text", "Open in Mail"}})["ok"], true);
    const auto mail = app.platform()["mail"];
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0]["subject"], "Request support on Zarvish");
    const std::string body = mail[0]["body"];
    const std::string versionLine = "Version: " + bundledInfo()["CFBundleShortVersionString"].get<std::string>();
    ASSERT_GE(body.size(), versionLine.size());
    EXPECT_EQ(body.substr(body.size() - versionLine.size()), versionLine);
    EXPECT_EQ(mail[0]["recipients"], json::array({bundledInfo()["SupportEmail"]}));

    EXPECT_EQ(app.tapAndSettle({{"text", "Change app icon"}})["ok"], true);
    EXPECT_EQ(app.stack().back(), "ListLogoViewController");
    EXPECT_EQ(app.tapAndSettle({{"text", "Select"}})["ok"], true);
    EXPECT_EQ(app.defaults()["idLogo"], json("AppIcon_1").dump());
    EXPECT_EQ(app.platform()["alternate_icon"], (json{"AppIcon_1"}));

    EXPECT_EQ(app.tapAndSettle({{"id", "backButton"}})["ok"], true);
    EXPECT_EQ(app.stack(), (json{"TabBarViewController", "SettingViewController"}));
    EXPECT_EQ(app.tapAndSettle({{"id", "backButton"}})["ok"], true);
    EXPECT_EQ(app.stack(), (json{"TabBarViewController"}));
    app.quit();
}

TEST(SettingsEndToEndTests, AGameWithARatingCountOfThreeShowsThePopupAtTheThirdCardAndOkSureOpensTheReviewPage)
{
    TemporaryDirectory data;
    TemporaryDirectory resources;
    std::filesystem::copy(platform::AppPaths::resourcesDirectory(), resources.path(),
                          std::filesystem::copy_options::recursive);
    resources.write("RemoteConfig.json", R"({"onboarding": "onboarding_v1",
        "ratingPopUp": {"home": {"enable": false}, "game": {"enable": true, "count": 3}},
        "ads_config": {"interstital": {"enable": false, "time": 90, "count": 10}, "banner": {"enable": false},
                       "rewarded": {"enable": false}}})");
    ZarvishProcess app(data.path(), {"--resources", QString::fromStdString(resources.path().string())});
    startHome(app);

    ASSERT_NO_FATAL_FAILURE(playFirstPack(app));

    const auto popupShown = [&] {
        const auto dimming = app.find({{"id", "ratingOpacityButton"}});
        return !dimming.empty() && dimming[0]["hidden"] == false;
    };
    for (int swipe = 0; swipe < 2; ++swipe) {
        EXPECT_FALSE(popupShown()) << "before card " << swipe + 2;
        app.sendCommand({{"cmd", "swipe"}, {"direction", "left"}});
        app.advance(1000);
    }
    EXPECT_EQ(app.find({{"id", "numberTopicsLabel"}})[0]["text"].get<std::string>().find(" 3/") != std::string::npos,
              true);
    ASSERT_TRUE(popupShown());
    EXPECT_EQ(app.defaults()["isFirstPlayGame"], "false");

    app.tapAndSettle({{"text", "OK, sure"}});
    const auto opened = app.platform()["opened_urls"];
    EXPECT_EQ(opened, json::array({bundledInfo()["StoreWriteReviewURL"]}));
    EXPECT_FALSE(popupShown());
    app.quit();
}

std::size_t linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

// The speech engine is a module loaded when the card screen first needs it; without it
// the speaker shows off and takes no taps, after one console line, and the stored choice
// is kept.
TEST(SettingsEndToEndTests, TheCardScreenLoadsTheSpeechModuleAndWithoutItShowsTheSpeakerOff)
{
    TemporaryDirectory empty;
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "missing");
        // Holds the override for the second pass only. It is declared before the application, so
        // the variable is set when the process starts and restored after the process object is
        // gone.
        std::optional<EnvironmentScope> folder;
        if (!installed) folder.emplace(platform::PlatformModule::kFolderVariable, empty.path().c_str());
        TemporaryDirectory data;
        ZarvishProcess app(data.path());
        startHome(app);
        EXPECT_EQ(linesStartingWith(app.console(), "Module "), 0u) << "the home loads no module";
        playFirstPack(app);

        const auto speaker = app.find({{"id", "speakButton"}});
        ASSERT_EQ(speaker.size(), 1u);
        EXPECT_EQ(speaker[0]["enabled"], installed);
        EXPECT_EQ(linesStartingWith(app.console(), "Module speech: "), installed ? 0u : 1u);
        app.tapAndSettle({{"id", "speakButton"}});
        app.sendCommand({{"cmd", "swipe"}, {"direction", "left"}});
        app.advance(1000);
        // A default-constructed json is null, which is what looking up a key that was not stored
        // gives; the installed pass finds the JSON text of true instead.
        EXPECT_EQ(app.defaults()["isSpeak"], installed ? json("true") : json()) << "a disabled speaker stores nothing";
        EXPECT_EQ(app.platform()["spoken"].size(), installed ? 1u : 0u);
        // The missing pass has already counted one such line above, so zero here relies on
        // console() returning only the lines added since the previous call.
        EXPECT_EQ(linesStartingWith(app.console(), "Module "), 0u) << "said once";
        app.quit();
    }
}

}  // namespace

namespace {

// The wheel through the driver, as the desktop's wheel would: the pack grid and the
// settings list scroll under it, within their ends; Escape goes back. On the compact
// screen, where the settings list is longer than the screen.
TEST(SettingsEndToEndTests, TheWheelScrollsTheGridAndTheSettingsListAndEscapeGoesBack)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path(), {"--device", "compact"});
    startHome(app);
    const auto firstTileTop = [&] {
        for (const json& tile : app.find({{"type", "CategoryCollectionViewCell"}})) {
            if (tile["index"] == 0) return tile["frame"][1].get<double>();
        }
        return 1e9;
    };
    const double before = firstTileTop();
    json answer = app.sendCommand({{"cmd", "wheel"}, {"id", "categoriesCollectionView"}, {"dy", 96}});
    EXPECT_EQ(answer["handled"], true);
    EXPECT_DOUBLE_EQ(firstTileTop(), before - 96) << "two notches down";
    app.sendCommand({{"cmd", "wheel"}, {"id", "categoriesCollectionView"}, {"dy", -5000}});
    EXPECT_DOUBLE_EQ(firstTileTop(), before) << "back to the top, and no further";
    EXPECT_EQ(app.sendCommand({{"cmd", "wheel"}, {"id", "categoriesCollectionView"}})["ok"], false)
        << "a wheel needs a distance";

    EXPECT_EQ(app.tapAndSettle({{"id", "settingsButton"}})["ok"], true);
    const auto rowTop = [&] { return app.find({{"text", "Change app icon"}}).at(0)["frame"][1].get<double>(); };
    const double rowBefore = rowTop();
    EXPECT_EQ(app.sendCommand({{"cmd", "wheel"}, {"id", "settingTableView"}, {"dy", 40}})["handled"], true);
    EXPECT_DOUBLE_EQ(rowTop(), rowBefore - 40);
    EXPECT_EQ(app.sendCommand({{"cmd", "key"}, {"key", "Escape"}})["handled"], true);
    app.sendCommand({{"cmd", "advance"}, {"ms", 1000}});
    EXPECT_EQ(app.stack(), (json{"TabBarViewController"}));
    app.quit();
}

}  // namespace
