#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Services/JsonManager.h"
#include "Services/OwnPackStore.h"
#include "Support/IsolatedDataFolder.h"

using Strings = std::vector<std::string>;

namespace {
struct StoreStage {
    StoreStage() { platform::SharedInstances::resetForTesting(); }
    ~StoreStage() { platform::SharedInstances::resetForTesting(); }

    [[nodiscard]] static Strings titles(GameMode mode)
    {
        Strings found;
        for (const auto& pack : OwnPackStore::shared().categories(mode)) found.push_back(pack.name);
        return found;
    }
    [[nodiscard]] std::size_t files() const
    {
        std::size_t count = 0;
        std::error_code error;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(data.path() / "Packs", error)) {
            ++count;
        }
        return count;
    }

    IsolatedDataFolder data;
};
}  // namespace

// A pack is known by its title, ignoring case, within its mode; its tile reads its cards
// through the card loader, as a bundled pack's does.
TEST(OwnPackStoreTests, PacksAreKeptPerModeAndReplacedByTitle)
{
    StoreStage stage;
    auto& store = OwnPackStore::shared();
    ASSERT_TRUE(store.save({"beta", GameMode::Zarvish, {"one"}}));
    ASSERT_TRUE(store.save({"Alpha", GameMode::Zarvish, {"two", "three"}}));
    ASSERT_TRUE(store.save({"Alpha", GameMode::Tessarin, {"why?"}}));
    EXPECT_EQ(StoreStage::titles(GameMode::Zarvish), (Strings{"Alpha", "beta"}));
    EXPECT_EQ(StoreStage::titles(GameMode::Tessarin), (Strings{"Alpha"}));

    ASSERT_TRUE(store.save({"ALPHA", GameMode::Zarvish, {"four"}}));
    EXPECT_EQ(StoreStage::titles(GameMode::Zarvish), (Strings{"ALPHA", "beta"}));
    EXPECT_EQ(stage.files(), 3u);

    const auto tile = store.categories(GameMode::Zarvish).front();
    EXPECT_EQ(JsonManager::shared().cardCount(tile), 1);
    EXPECT_EQ(JsonManager::shared().loadJson(tile.data.front()), (Strings{"four"}));

    EXPECT_TRUE(store.remove(tile.data.front()));
    EXPECT_FALSE(store.remove(tile.data.front()));
    EXPECT_EQ(StoreStage::titles(GameMode::Zarvish), (Strings{"beta"}));
    platform::ConsoleCapture console;
    EXPECT_EQ(JsonManager::shared().loadJson(tile.data.front()), std::nullopt);
    EXPECT_TRUE(console.contains(" ===> Error: Could not find file 'json'"));
    EXPECT_EQ(JsonManager::shared().loadJson("Packs/../../etc/passwd"), std::nullopt);
}

TEST(OwnPackStoreTests, AnUnreadableStoredPackIsKeptAsideAndTheOthersStay)
{
    StoreStage stage;
    ASSERT_TRUE(OwnPackStore::shared().save({"Good", GameMode::Zarvish, {"one"}}));
    std::ofstream(stage.data.path() / "Packs" / "zarvish-00000000000000ff.json") << "{\"title\":";
    platform::ConsoleCapture console;
    EXPECT_EQ(StoreStage::titles(GameMode::Zarvish), (Strings{"Good"}));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("Packs: zarvish-00000000000000ff.json: ", 0), 0u) << console.lines()[0];
    EXPECT_TRUE(std::filesystem::exists(stage.data.path() / "Packs" / "zarvish-00000000000000ff.json.unreadable"));
}

// What the party feature calls for each card a phone sends: the pack "Tonight" comes with
// its first card, later ones go at its end, and a card the rules refuse changes nothing.
TEST(OwnPackStoreTests, AppendCardMakesThePackOnItsFirstCardAndKeepsTheRules)
{
    StoreStage stage;
    auto& store = OwnPackStore::shared();
    int changes = 0;
    auto subscription = store.changedPublisher().subscribe([&](const platform::Unit&) { ++changes; });

    EXPECT_TRUE(store.appendCard("Tonight", GameMode::Tessarin, "  Who sang first?  "));
    EXPECT_TRUE(store.appendCard("Tonight", GameMode::Tessarin, "# not a comment: a card"));
    EXPECT_TRUE(store.appendCard("Tonight", GameMode::Tessarin, "mode: zarvish"));
    std::string problem;
    EXPECT_FALSE(store.appendCard("Tonight", GameMode::Tessarin, "bad\ncard", &problem));
    EXPECT_EQ(problem, "control character U+000A");
    EXPECT_FALSE(store.appendCard("Tonight", GameMode::Tessarin, std::string(301, 'x'), &problem));
    EXPECT_EQ(problem, "the card is 301 characters long; at most 300");
    EXPECT_FALSE(store.appendCard("Tonight", GameMode::Tessarin, "   ", &problem));

    const auto pack = store.pack("Tonight", GameMode::Tessarin);
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ(pack->cards, (Strings{"Who sang first?", "# not a comment: a card", "mode: zarvish"}));
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(StoreStage::titles(GameMode::Zarvish).empty());
    subscription.dispose();
}
