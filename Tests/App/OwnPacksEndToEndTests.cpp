#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <fstream>

#include "Support/TemporaryDirectory.h"
#include "Support/ZarvishProcess.h"

namespace {
using nlohmann::json;

// The bundled packs of the Zarvish mode come first in the grid, then "My packs".
constexpr int kBundledZarvishPacks = 9;

const std::string kWorldPack =
    "# cards in three scripts\n"
    "Noche 🌙 ليلة 夜\n"
    "mode: zarvish\n"
    "has danced 💃 until sunrise\n"
    "قال نعم للمغامرة\n"
    "已经去过长城\n";

json key(ZarvishProcess& app, const char* name, json modifiers = json::array())
{
    return app.sendCommand({{"cmd", "key"}, {"key", name}, {"modifiers", std::move(modifiers)}});
}

// Tab `times`, then the key `then`.
void focusAndPress(ZarvishProcess& app, int times, const char* then)
{
    for (int step = 0; step < times; ++step) key(app, "Tab");
    key(app, then);
    app.advance(500);
}

json drop(ZarvishProcess& app, const std::filesystem::path& file)
{
    const json answer = app.sendCommand({{"cmd", "drop"}, {"path", file.string()}});
    app.advance(500);
    return answer;
}

std::vector<std::string> texts(const json& views)
{
    std::vector<std::string> found;
    for (const auto& view : views) found.push_back(view.value("text", ""));
    return found;
}

bool hasText(ZarvishProcess& app, const std::string& text)
{
    return !app.find({{"text", text}}).empty();
}

// Scrolls the grid to its end, where "My packs" is (only the tiles on screen have views).
void showMyPacks(ZarvishProcess& app)
{
    app.sendCommand({{"cmd", "wheel"}, {"dy", 3000}, {"id", "categoriesCollectionView"}});
    app.advance(500);
}

std::vector<std::filesystem::path> packFiles(const std::filesystem::path& data)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(data / "Packs", error)) files.push_back(entry.path());
    return files;
}
}  // namespace

// A dropped pack shows under "My packs" with its letter and count, and plays together
// with a bundled pack: the deck holds both, the cards are drawn and spoken as written.
TEST(OwnPacksEndToEndTests, ADroppedPackPlaysWithABundledOne)
{
    TemporaryDirectory data;
    TemporaryDirectory files;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    EXPECT_FALSE(hasText(app, "My packs")) << "no own packs, no section";

    const auto file = files.write("world.txt", kWorldPack);
    EXPECT_EQ(drop(app, file)["accepted"], true);
    EXPECT_EQ(app.stack(), (json{"TabBarViewController"}));
    showMyPacks(app);
    EXPECT_TRUE(hasText(app, "My packs"));
    EXPECT_TRUE(hasText(app, "Noche 🌙 ليلة 夜"));
    EXPECT_TRUE(hasText(app, "N")) << "the letter icon";
    EXPECT_TRUE(hasText(app, "3 cards"));
    const auto picture = files.path() / "grid.png";
    EXPECT_EQ(app.sendCommand({{"cmd", "screenshot"}, {"path", picture.string()}})["ok"], true);
    EXPECT_GT(std::filesystem::file_size(picture), 0u);

    focusAndPress(app, 1, "Space");                             // the first bundled pack
    focusAndPress(app, kBundledZarvishPacks - 1 + 1, "Space");  // the own pack, after the other bundled ones
    const auto totals = app.find({{"id", "numberTopicLabel"}});
    ASSERT_EQ(totals.size(), 1u);
    const std::string text = totals[0]["text"];
    ASSERT_EQ(text.rfind("2 topics, ", 0), 0u) << text;
    const int cards = std::stoi(text.substr(10));

    focusAndPress(app, 1, "Space");  // play
    app.advance(1000);
    EXPECT_EQ(app.stack(), (json{"TabBarViewController", "CardViewController"}));
    EXPECT_EQ(app.find({{"id", "numberTopicsLabel"}})[0]["text"], "2 Topics, 1/" + std::to_string(cards) + " cards");

    // The speaker turned on (it reads from the next game's first card on), the game left
    // and played again: swiping through the whole deck meets every own card, drawn (first
    // letter lowercased, as bundled cards are) and spoken after the mode's name.
    app.tap({{"id", "speakButton"}});
    app.tapAndSettle({{"id", "backViewButton"}});
    app.tapAndSettle({{"text", "Sure"}});
    key(app, "Escape");  // an interstitial that came with the home
    key(app, "Space");
    app.advance(1000);
    ASSERT_EQ(app.stack(), (json{"TabBarViewController", "CardViewController"}));
    std::vector<std::string> shown;
    // Until the deck is out; a swipe made while an ad was on its way does nothing.
    for (int turn = 0; turn < 3 * cards && !hasText(app, "Out of cards?"); ++turn) {
        for (const auto& label : texts(app.find({{"id", "textLabel"}}))) shown.push_back(label);
        app.sendCommand({{"cmd", "swipe"}, {"direction", "left"}});
        app.advance(2500);
        // The interstitial cadence and the rating popup come as with bundled packs.
        if (!app.sendCommand({{"cmd", "screens"}})["presented"].empty()) {
            key(app, "Escape");
            app.advance(2500);
        }
        if (!app.find({{"id", "nothanksButton"}}).empty()) app.tapAndSettle({{"id", "nothanksButton"}});
    }
    EXPECT_TRUE(hasText(app, "Out of cards?"));
    const auto spoken = app.platform()["spoken"].get<std::vector<std::string>>();
    for (const std::string own : {"has danced 💃 until sunrise", "قال نعم للمغامرة", "已经去过长城"}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), own), shown.end()) << own;
        EXPECT_NE(std::find(spoken.begin(), spoken.end(), "Zarvish " + own), spoken.end()) << own;
    }
    app.quit();
}

TEST(OwnPacksEndToEndTests, ABrokenFileShowsItsFirstProblemAndStoresNothing)
{
    TemporaryDirectory data;
    TemporaryDirectory files;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    const auto defaultsBefore = app.defaults();

    const auto file = files.write("broken.txt", "Party\nfine card\nbad\x07 card\n");
    EXPECT_EQ(drop(app, file)["accepted"], true);
    EXPECT_EQ(app.sendCommand({{"cmd", "screens"}})["presented"], (json{"AlertController"}));
    EXPECT_TRUE(hasText(app, "This pack can't be imported"));
    EXPECT_TRUE(hasText(app, "broken.txt:3:4: control character U+0007"));
    EXPECT_TRUE(packFiles(data.path()).empty());
    EXPECT_EQ(app.defaults(), defaultsBefore);
    app.tapAndSettle({{"text", "OK"}});
    EXPECT_FALSE(hasText(app, "My packs"));
    app.quit();
}

// Same title, same mode: the player is asked; "Keep" keeps the old pack, "Replace" takes
// the new one, in the same file.
TEST(OwnPacksEndToEndTests, APackWithATitleAlreadyThereAsksBeforeReplacing)
{
    TemporaryDirectory data;
    TemporaryDirectory files;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    drop(app, files.write("one.txt", "Tonight\nhas a plan\n"));
    const auto bigger = files.write("two.txt", "TONIGHT\nhas a plan\nknows a song\n");

    drop(app, bigger);
    EXPECT_TRUE(hasText(app, "Replace \u201CTonight\u201D?"));
    app.tapAndSettle({{"text", "Keep"}});
    showMyPacks(app);
    EXPECT_TRUE(hasText(app, "1 cards"));

    drop(app, bigger);
    app.tapAndSettle({{"text", "Replace"}});
    showMyPacks(app);
    EXPECT_TRUE(hasText(app, "TONIGHT"));
    EXPECT_TRUE(hasText(app, "2 cards"));
    EXPECT_EQ(packFiles(data.path()).size(), 1u);
    app.quit();
}

// Delete on the focused tile, or its context menu from the menu key, asks first.
TEST(OwnPacksEndToEndTests, RemovingAPackAsksFirst)
{
    TemporaryDirectory data;
    TemporaryDirectory files;
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    drop(app, files.write("a.txt", "Alpha\none\n"));
    showMyPacks(app);
    ASSERT_TRUE(hasText(app, "Alpha"));

    focusAndPress(app, kBundledZarvishPacks + 1, "Space");
    EXPECT_TRUE(hasText(app, "1 topics, 1 cards"));
    key(app, "Menu");
    app.advance(500);
    EXPECT_EQ(app.sendCommand({{"cmd", "screens"}})["presented"], (json{"ContextMenuController"}));
    const auto menu = app.sendCommand({{"cmd", "accessible"}, {"root", {{"id", "contextMenu"}}}})["tree"];
    EXPECT_EQ(menu["role"], "menu");
    ASSERT_EQ(menu["children"].size(), 3u) << menu.dump();
    EXPECT_EQ(menu["children"][0]["name"], "Remove pack\u2026");
    EXPECT_EQ(menu["children"][0]["role"], "menu item");
    EXPECT_EQ(menu["children"][1]["name"], "Import pack\u2026");
    EXPECT_EQ(menu["children"][2]["name"], "Let phones join");
    app.tapAndSettle({{"text", "Remove pack\u2026"}});
    EXPECT_TRUE(hasText(app, "Remove \u201CAlpha\u201D?"));
    app.tapAndSettle({{"text", "Cancel"}});
    EXPECT_TRUE(hasText(app, "Alpha"));
    EXPECT_EQ(packFiles(data.path()).size(), 1u);

    key(app, "Delete");
    app.advance(500);
    EXPECT_TRUE(hasText(app, "Remove \u201CAlpha\u201D?"));
    app.tapAndSettle({{"text", "Remove"}});
    EXPECT_FALSE(hasText(app, "Alpha"));
    EXPECT_FALSE(hasText(app, "My packs"));
    EXPECT_TRUE(packFiles(data.path()).empty());
    EXPECT_TRUE(hasText(app, "0 topics, 0 cards")) << "the removed pack left the selection";

    // "Import pack…" of the window's menu, and its shortcut, ask for the file dialog.
    key(app, "Escape");
    key(app, "F10", {"shift"});
    app.tapAndSettle({{"text", "Import pack\u2026"}});
    key(app, "O", {"ctrl"});
    app.advance(500);
    EXPECT_EQ(app.platform()["file_dialogs"], (json{"Import pack", "Import pack"}));
    app.quit();
}

namespace {
struct ImportRun {
    int exitCode = -1;
    std::string errors;
};

// `zarvish --import-pack FILE` on `data`, as a person would type it, waiting (up to a
// deadline) for its end while `running`, the game on virtual time, takes real input.
ImportRun importPack(const std::filesystem::path& data, const std::filesystem::path& file,
                     ZarvishProcess* running = nullptr)
{
    QProcess process;
    process.start(
        QString::fromStdString(AutomationProcess::builtExecutable("zarvish").string()),
        {"--data-dir", QString::fromStdString(data.string()), "--import-pack", QString::fromStdString(file.string())});
    for (int turn = 0; turn < 400 && !process.waitForFinished(running ? 50 : 20'000); ++turn) {
        if (running) running->sendCommand({{"cmd", "idle"}});
    }
    return {process.exitCode(), process.readAllStandardError().toStdString()};
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

TEST(OwnPacksEndToEndTests, ImportPackReachesTheRunningGameAndABrokenFileNeverStartsIt)
{
    TemporaryDirectory data;
    TemporaryDirectory files;
    {
        const auto broken = files.write("broken.txt", "Only a title\n");
        const ImportRun run = importPack(data.path(), broken);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(endsWith(run.errors, broken.string() + ":2:1: no cards: every line after the title is one card\n"))
            << run.errors;
        EXPECT_TRUE(std::filesystem::is_empty(data.path())) << "the game was not started or touched";
    }

    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    const ImportRun run =
        importPack(data.path(), files.write("handed.txt", "Handed over\nmode: zarvish\none\ntwo\n"), &app);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    app.advance(500);
    showMyPacks(app);
    EXPECT_TRUE(hasText(app, "Handed over"));
    EXPECT_TRUE(hasText(app, "2 cards"));
    app.quit();
}

// A pack stored is there after a restart, and after the process is killed: the write is
// atomic, and what a write killed half way leaves is cleared at the next start.
TEST(OwnPacksEndToEndTests, APackSurvivesARestartAndAKill)
{
    TemporaryDirectory data;
    TemporaryDirectory files;
    {
        ZarvishProcess app(
            data.path(),
            {"--import-pack", QString::fromStdString(files.write("start.txt", "From the start\none\n").string())});
        ASSERT_TRUE(app.started());
        app.reachHome();
        drop(app, files.write("dropped.txt", "Dropped\none\ntwo\n"));
        app.process().kill();
        app.waitForExit(10'000);
    }
    // A write killed between its new file and the rename.
    std::ofstream(data.path() / "Packs" / "zarvish-0000000000000000.json.new-99999") << "{\"title\":\"Torn";

    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.advance(2600);
    showMyPacks(app);
    EXPECT_TRUE(hasText(app, "From the start"));
    EXPECT_TRUE(hasText(app, "Dropped"));
    EXPECT_EQ(packFiles(data.path()).size(), 2u);
    app.quit();
}

// The largest pack the rules allow shows its count and deals whole. (How fast is for
// Benchmarks/OwnPackBenchmarks.cpp.)
TEST(OwnPacksEndToEndTests, ATenThousandCardPackImportsAndDeals)
{
    TemporaryDirectory data;
    TemporaryDirectory files;
    std::string text = "Ten thousand\n";
    for (int card = 0; card < 10'000; ++card) text += "has story number " + std::to_string(card) + "\n";
    ZarvishProcess app(data.path());
    ASSERT_TRUE(app.started());
    app.reachHome();
    EXPECT_EQ(drop(app, files.write("big.txt", text))["accepted"], true);
    showMyPacks(app);
    EXPECT_TRUE(hasText(app, "10000 cards"));

    focusAndPress(app, kBundledZarvishPacks + 1, "Space");
    EXPECT_TRUE(hasText(app, "1 topics, 10000 cards"));
    focusAndPress(app, 1, "Space");
    app.advance(1000);
    EXPECT_EQ(app.find({{"id", "numberTopicsLabel"}})[0]["text"], "1 Topics, 1/10000 cards");
    app.quit();
}
