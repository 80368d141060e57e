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

    focusAndPress(app, 1, "Space");                         // the first bundled pack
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

    // Swiping through the whole deck with the speaker on meets every own card, drawn
    // (first letter lowercased, as bundled cards are) and spoken after the mode's name.
    app.tap({{"id", "speakButton"}});
    app.advance(400);
    std::vector<std::string> shown;
    for (int card = 0; card < cards; ++card) {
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

    focusAndPress(app, kBundledZarvishPacks + 1, "Menu");
    EXPECT_EQ(app.sendCommand({{"cmd", "screens"}})["presented"], (json{"ContextMenuController"}));
    const auto menu = app.sendCommand({{"cmd", "accessible"}, {"root", {{"id", "contextMenu"}}}})["tree"];
    EXPECT_EQ(menu["role"], "menu");
    ASSERT_EQ(menu["children"].size(), 2u) << menu.dump();
    EXPECT_EQ(menu["children"][0]["name"], "Remove pack\u2026");
    EXPECT_EQ(menu["children"][0]["role"], "menu item");
    EXPECT_EQ(menu["children"][1]["name"], "Import pack\u2026");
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
    app.quit();
}
