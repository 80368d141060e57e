/*
 * Runs the built application as a child process and checks what it prints, stores and shows
 * through JSON commands and their JSON answers. Most tests start a ZarvishProcess on a temporary
 * data directory, move the application's time on with advance, and then compare the stack of
 * screens. What one process stores in that directory is what the next one on it finds, which is
 * how a later launch is played. Time has to be advanced before a new screen is expected. The last
 * test types real keys into a window on an X server instead.
 */
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <fstream>
#include <functional>

#include "Platform/Foundation/AppPaths.h"
#include "Support/EnvironmentScope.h"
#include "Support/TemporaryDirectory.h"
#include "Support/ZarvishProcess.h"

namespace {
using nlohmann::json;

// Searching backwards from position 0 can match only at the start of the line, so this is a plain
// prefix test. No lines give false.
bool hasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.rfind(prefix, 0) == 0; });
}

TEST(LaunchEndToEndTests, AFirstLaunchGoesThroughTheOnboardingAndALaterOneStraightHome)
{
    // Declared outside both blocks, so that the second process finds the values the first one
    // stored.
    TemporaryDirectory data;
    {
        ZarvishProcess app(data.path());
        ASSERT_TRUE(app.started());
        // Long enough for the start-up lines to be printed, but short of the move to the next
        // screen, so the root is still alone on the stack below.
        app.advance(100);
        const auto lines = app.console();
        // Each prefix has to turn up on some line; the order of the lines is not checked.
        for (const char* expected :
             {"EVENT TRACKING: ====> EVEN: zq_first_open", "RC FETCH", "RC 2: ", "RC 3: ", "RC GET ALL VALUE!!!"}) {
            EXPECT_TRUE(hasLine(lines, expected)) << expected;
        }
        // The store holds its flags as text, so they are compared with strings and not with
        // booleans.
        EXPECT_EQ(app.defaults()["isFirstOpen"], "false");
        EXPECT_EQ(app.stack(), (json{"RootViewController"}));

        // With the 100 ms above this makes 2600 ms, the figure the other tests advance in one go
        // to reach the onboarding.
        app.advance(2000 + 500);
        // The inner parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ(app.stack(), (json{"RootViewController", "OnBoardingViewController"}));
        app.finishOnboarding();
        // Finishing the onboarding replaces the whole stack, so neither the root nor the
        // onboarding stays beneath the home.
        EXPECT_EQ(app.stack(), (json{"TabBarViewController"}));
        EXPECT_EQ(app.defaults()["isFirstLaunch"], "false");
        app.quit();
    }
    {
        // The first process has quit by now, so only the stored values can tell this launch that
        // it is a later one.
        ZarvishProcess app(data.path());
        ASSERT_TRUE(app.started());
        app.advance(100);
        EXPECT_FALSE(hasLine(app.console(), "EVENT TRACKING")) << "the first open is logged once";
        app.advance(2500);
        // Here the home is pushed over the root, which therefore stays on the stack, unlike after
        // the onboarding.
        EXPECT_EQ(app.stack(), (json{"RootViewController", "TabBarViewController"}));
        app.quit();
    }
}

TEST(LaunchEndToEndTests, AReturnToTheForegroundIsHandledOnlyAfterTheFirstRun)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    // The onboarding is up and not finished, so the application still counts this as its first
    // run.
    app.advance(2600);

    // During the first run the flag is set and stays set.
    EXPECT_EQ(app.lifeCycle("background")["ok"], true);
    EXPECT_EQ(app.defaults()["isEnterBackground"], "true");
    EXPECT_EQ(app.sendCommand({{"cmd", "platform"}})["speech_stops"], 1) << "speech stops in the background";
    app.lifeCycle("active");
    EXPECT_EQ(app.defaults()["isEnterBackground"], "true");

    app.finishOnboarding();
    // After it, with the remote values in, the return clears it.
    app.lifeCycle("background");
    app.lifeCycle("active");
    // The flag was still true at the end of the first run, so false here can come only from the
    // return made after the onboarding.
    EXPECT_EQ(app.defaults()["isEnterBackground"], "false");
    app.quit();
}

TEST(LaunchEndToEndTests, LinesPrintedBeforeTheDriverStartsStayOffTheAnswers)
{
    TemporaryDirectory data;
    TemporaryDirectory resources;
    // The application gets a whole copy of its resources, so one file can be spoilt while the
    // others stay readable and the shipped folder stays as it was.
    std::filesystem::copy(platform::AppPaths::resourcesDirectory(), resources.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The key has no quotes and the brace is not closed, so parsing fails and the application
    // prints a line about it while starting.
    resources.write("Info.json", "{broken");

    ZarvishProcess app(data.path(), {"--resources", QString::fromStdString(resources.path().string())});
    ASSERT_TRUE(app.started());
    // This is the first command sent, so an early line mixed into the answers would show up here.
    // The printed line has to come back inside the answer's list instead.
    const auto answer = app.sendCommand({{"cmd", "console"}});
    // An assertion, because the next check reads "lines" from a const object, where the key must
    // exist.
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_TRUE(hasLine(answer["lines"].get<std::vector<std::string>>(), "Bundle: ignoring unreadable "))
        << answer.dump();
    app.quit();
}

TEST(LaunchEndToEndTests, OnlyLinksWithTheHomePrefixAreAccepted)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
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
        ZarvishProcess app(data.path());
        ASSERT_TRUE(app.started());
        app.advance(2600);
        app.finishOnboarding();
        ASSERT_EQ(app.stack(), (json{"TabBarViewController"}));

        // The first two packs of the grid, found by their item index, tapped where they are.
        int cards = 0;
        // The tiles are fetched anew for each item, because the first tap changes the state they
        // report.
        for (const int item : {0, 1}) {
            const auto tiles = app.find({{"type", "CategoryCollectionViewCell"}});
            const auto tile =
                std::find_if(tiles.begin(), tiles.end(), [&](const json& node) { return node["index"] == item; });
            ASSERT_NE(tile, tiles.end()) << "item " << item;
            const auto& frame = (*tile)["frame"];
            // A frame is x, y, width, height. The tap goes to the middle across and a quarter of
            // the way down: a frame of 10, 100, 160, 200 is tapped at 90, 150.
            const double x = frame[0].get<double>() + frame[2].get<double>() / 2;
            const double y = frame[1].get<double>() + frame[3].get<double>() / 4;
            EXPECT_EQ(app.sendCommand({{"cmd", "tap"}, {"x", x}, {"y", y}})["ok"], true);
            // The tile's own count label lies inside the tile's frame.
            for (const auto& label : app.find({{"id", "numberCardsLabel"}})) {
                const auto& at = label["frame"];
                // The left and top edges count as inside, the right and bottom ones do not, so a
                // label on the border of two tiles is counted once. With the frame above, x runs
                // from 10 up to but not including 170.
                if (at[0] >= frame[0] && at[0] < frame[0].get<double>() + frame[2].get<double>() && at[1] >= frame[1] &&
                    at[1] < frame[1].get<double>() + frame[3].get<double>()) {
                    // std::stoi reads the leading digits and stops at the space, so "12 cards"
                    // adds 12. It throws if the text does not begin with a number.
                    cards += std::stoi(label["text"].get<std::string>());
                }
            }
        }
        // The expected sum comes from the tiles on the screen, so the test holds whatever number
        // of cards the shipped packs have.
        const std::string totals = "2 topics, " + std::to_string(cards) + " cards";
        EXPECT_EQ(app.find({{"text", totals}}).size(), 1u) << totals;
        // The tiles report their look to the driver: the two tapped ones show selected.
        for (const auto& tile : app.find({{"type", "CategoryCollectionViewCell"}})) {
            // Every tile found is compared, so one wrongly shown as selected fails as much as a
            // tapped one that is not.
            EXPECT_EQ(tile["selected"], tile["index"] == 0 || tile["index"] == 1) << tile.dump();
        }

        app.tapText("Play Now");
        app.advance(1000);
        EXPECT_EQ(app.stack(), (json{"TabBarViewController", "CardViewController"}));
        const auto progress = app.find({{"id", "numberTopicsLabel"}});
        ASSERT_EQ(progress.size(), 1u);
        // Play starts at card 1, and the total has to be the one the home showed: 45 cards there
        // read "2 Topics, 1/45 cards" here.
        EXPECT_EQ(progress[0]["text"], "2 Topics, 1/" + std::to_string(cards) + " cards");
        app.quit();
    }
}
}  // namespace

namespace {
// The first element of an `accessible` tree with this role, depth first.
const json* findRole(const json& node, const std::string& role)
{
    // The result points into the tree passed in, so that json must be kept in a variable for as
    // long as the pointer is used. Each node visited needs "role" and "children", as it is read as
    // const.
    if (node["role"] == role) return &node;
    for (const auto& child : node["children"]) {
        // A branch without the role gives null and the search goes on with the next sibling; the
        // first match ends it at all levels.
        if (const json* found = findRole(child, role)) return found;
    }
    return nullptr;
}

bool hasState(const json& node, const std::string& state)
{
    const auto& states = node["states"];
    return std::find(states.begin(), states.end(), state) != states.end();
}
}  // namespace

TEST(LaunchEndToEndTests, TheDriverPressesKeysAndShowsWhatAssistiveToolsSee)
{
    TemporaryDirectory data;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.advance(2600);
    app.finishOnboarding();

    const json home = app.sendCommand({{"cmd", "accessible"}});
    ASSERT_EQ(home["ok"], true);
    EXPECT_EQ(home["tree"]["role"], "frame");
    EXPECT_EQ(home["tree"]["name"], "Zarvish");
    // Points into `home`, which is kept unchanged as the picture from before the keys and is
    // compared with the later tree below.
    const json* tile = findRole(home["tree"], "check box");
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(hasState(*tile, "checked"));
    ASSERT_NE(findRole(home["tree"], "page tab list"), nullptr);

    // Tab focuses the first tile, Space toggles it, as a tap would.
    EXPECT_EQ(app.sendCommand({{"cmd", "key"}, {"key", "Tab"}}), (json{{"ok", true}, {"handled", true}}));
    EXPECT_EQ(app.sendCommand({{"cmd", "key"}, {"key", "Space"}})["handled"], true);
    const json chosen = app.sendCommand({{"cmd", "accessible"}});
    const json* first = findRole(chosen["tree"], "check box");
    ASSERT_NE(first, nullptr);
    // The same name in both trees shows that Space checked the tile that was first before, not
    // another one.
    EXPECT_EQ((*first)["name"], (*tile)["name"]);
    EXPECT_TRUE(hasState(*first, "checked"));
    EXPECT_TRUE(hasState(*first, "focused"));
    // With "root" the answer's tree starts at the view found by that query instead of at the
    // window.
    const json play = app.sendCommand({{"cmd", "accessible"}, {"root", {{"id", "button"}}}});
    ASSERT_EQ(play["ok"], true) << play.dump();
    EXPECT_EQ(play["tree"]["role"], "push button");
    // Only the beginning is compared, since the number of cards that follows depends on the
    // shipped pack.
    EXPECT_EQ(play["tree"]["name"].get<std::string>().rfind("Play Now, 1 topics, ", 0), 0u) << play.dump();

    // Ctrl+2 picks the second tab; a key no screen answers is not handled.
    EXPECT_EQ(app.sendCommand({{"cmd", "key"}, {"key", "2"}, {"modifiers", {"ctrl"}}})["handled"], true);
    app.advance(500);
    // Tabs are counted from 0, so the second one is 1.
    EXPECT_EQ(app.sendCommand({{"cmd", "screens"}})["tab"], 1);
    EXPECT_EQ(app.sendCommand({{"cmd", "key"}, {"key", "q"}})["handled"], false);

    // Bad keys and modifiers are refused and change nothing.
    for (const json& bad : {json{{"cmd", "key"}}, json{{"cmd", "key"}, {"key", "Home"}},
                            json{{"cmd", "key"}, {"key", "Tab"}, {"modifiers", {"meta"}}},
                            json{{"cmd", "key"}, {"key", "Tab"}, {"modifiers", "ctrl"}},
                            json{{"cmd", "accessible"}, {"root", {{"id", "nothing"}}}}}) {
        // The cases are a missing key, an unknown key, an unknown modifier, modifiers given as
        // bare text instead of a list, and a root that matches no view.
        const json answer = app.sendCommand(bad);
        EXPECT_EQ(answer["ok"], false) << bad.dump();
        EXPECT_TRUE(answer["error"].is_string()) << bad.dump();
    }
    EXPECT_EQ(app.sendCommand({{"cmd", "screens"}})["tab"], 1);
    app.quit();
}

namespace {
// An X server of its own (Xvfb on a free display), for the application in a real window.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // With -displayfd 1 Xvfb picks a free display itself and writes its number to standard
        // output, which QProcess reads. Test runs side by side therefore do not compete for a
        // fixed number.
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        // On any failure to start, name_ stays empty, and the test checks for that.
        if (!server_.waitForStarted(5000)) return;
        // Xvfb writes the display number it took once it is ready.
        for (int waited = 0; waited < 100 && !server_.canReadLine(); ++waited) server_.waitForReadyRead(100);
        // The loop above waits for a complete line, at most 100 times 100 ms, or about 10 s. An
        // output of "99" with its line break becomes ":99"; without a line the name stays empty.
        const QString number = QString::fromUtf8(server_.readLine()).trimmed();
        if (!number.isEmpty()) name_ = ":" + number;
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        // Gives Xvfb up to 5 s to end by itself; the QProcess destructor kills it if it still runs
        // after that.
        server_.waitForFinished(5000);
    }
    [[nodiscard]] const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

std::string storedText(const std::filesystem::path& data, const std::string& key)
{
    std::ifstream file(data / "UserDefaults.json");
    // With exceptions off, a missing or malformed file gives a discarded value that is not an
    // object. That case, an absent key and a value that is not text all give an empty result.
    const json stored = json::parse(file, nullptr, false);
    if (!stored.is_object() || !stored.contains(key) || !stored[key].is_string()) return {};
    return stored[key].get<std::string>();
}
}  // namespace

TEST(LaunchEndToEndTests, KeysTypedOnARealDisplayReachTheScreens)
{
    // A machine without either tool skips the test instead of failing it.
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TemporaryDirectory data;
    {
        // The onboarding is finished by commands first, on the same data directory, so the window
        // below opens on the home and needs no keys for it.
        ZarvishProcess onboarded(data.path());
        ASSERT_TRUE(onboarded.started());
        onboarded.advance(2600);
        onboarded.finishOnboarding();
        onboarded.quit();
    }
    ASSERT_EQ(storedText(data.path(), "isSpeak"), "");

    // Declared before the window, so it is destroyed after it: the application has gone before its
    // display does.
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const std::string displayName = display.name().toStdString();
    // Both variables have to be set before the application and xdotool start, since a child
    // process takes its environment at its start.
    EnvironmentScope displayScope("DISPLAY", displayName.c_str());
    // The driver on real time in a real window: it tells when each screen is up, and the
    // keys come from the X server, typed by xdotool.
    EnvironmentScope platformScope("QT_QPA_PLATFORM", "xcb");
    AutomationProcess window(AutomationProcess::builtExecutable("zarvish"),
                             {"--automation", "--data-dir", QString::fromStdString(data.path().string())});
    ASSERT_TRUE(window.started());
    // Types the keys 150 ms apart. False means that xdotool failed or took longer than 10 s.
    const auto type = [](const QStringList& keys) {
        QProcess typist;
        typist.start("xdotool", QStringList{"key", "--delay", "150"} + keys);
        return typist.waitForFinished(10'000) && typist.exitCode() == 0;
    };
    // Waits (in real time, at most a minute, which a sanitizer build needs) until `done`.
    const auto waitUntil = [&](const std::function<bool()>& done) {
        // 300 polls of 200 ms make the minute. The condition is asked before each wait, so one
        // that already holds costs no time.
        for (int poll = 0; poll < 300; ++poll) {
            if (done()) return true;
            window.sendCommand({{"cmd", "advance"}, {"ms", 200}});
        }
        return false;
    };
    const auto topIs = [&](const std::string& screen) {
        const json stack = window.sendCommand({{"cmd", "screens"}})["stack"];
        // The empty check comes first because back() needs at least one element.
        return !stack.empty() && stack.back() == screen;
    };

    // From the home: focus the first tile, select it, focus play, play; then S on the card
    // screen turns the speaker on, which the store shows.
    ASSERT_TRUE(waitUntil([&] { return topIs("TabBarViewController"); }));
    window.sendCommand({{"cmd", "advance"}, {"ms", 1000}});  // the push to the home ends
    // Shift+Tab goes backwards from the first tile and wraps round to the play button, so the keys
    // do not depend on the number of packs.
    ASSERT_TRUE(type({"Tab", "space", "shift+Tab", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return topIs("CardViewController"); }));
    window.sendCommand({{"cmd", "advance"}, {"ms", 1000}});
    ASSERT_TRUE(type({"s"}));
    // The store is polled because xdotool can return before the application has handled the key.
    EXPECT_TRUE(waitUntil([&] { return window.sendCommand({{"cmd", "defaults"}})["values"]["isSpeak"] == "true"; }));
    window.send(R"({"cmd":"quit"})");
    window.waitForExit(10'000);
}
