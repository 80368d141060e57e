#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "App/PartyCoordinator.h"
#include "App/Views/Card/CardScreenStage.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Party/RecordingPartyServer.h"
#include "Platform/UI/Core/Key.h"
#include "Services/OwnPackStore.h"
#include "Services/RecordingPartyCardStore.h"
#include "Support/IsolatedDataFolder.h"

// Phones in a game on the big screen, through a party server that records what it sends
// and lets the test play the phones.

namespace {
using platform::Key;
using platform::KeyModifiers;

class PartyCoordinatorTests : public testing::Test {
protected:
    // Opens a game of `cards` cards ("Card 0" ... on top the last) and lets phones join.
    void openGame(int cards, CardScreenOptions options = {})
    {
        stage.writeNumbered("cards", cards);
        stage.open(options);
        attach();
    }

    void attach()
    {
        // The stage's resources hold only its cards and images; the phone page is the shipped one.
        for (const char* file : {"party.html", "party.css", "party.js"}) {
            std::filesystem::copy_file(std::filesystem::path(ZARVISH_RESOURCES_DIR) / file,
                                       platform::Bundle::main().root() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        auto& window = stage.screen().window();
        party().attach(std::static_pointer_cast<platform::Window>(window.shared_from_this()));
        party().setServerFactory([this] {
            auto made = std::make_unique<platform::RecordingPartyServer>();
            server = made.get();
            ++serversMade;
            return made;
        });
    }

    PartyCoordinator& party() { return PartyCoordinator::shared(); }

    void turnOn()
    {
        ASSERT_TRUE(stage.screen().key(*platform::keyForCharacter('J'), KeyModifiers::Control));
        ASSERT_TRUE(party().isOn());
        ASSERT_NE(server, nullptr);
        phone = server->join();
    }

    // The last state frame the phones were sent.
    nlohmann::json lastState() const
    {
        return server->broadcasts.empty() ? nlohmann::json() : nlohmann::json::parse(server->broadcasts.back());
    }

    void fromPhone(const nlohmann::json& message)
    {
        server->receive(phone, message.dump());
        stage.settle();
    }

    IsolatedDataFolder data;  // the phones' cards go to a pack of the player's own
    CardScreenStage stage;
    // The server of the party that is on, and how many were made.
    platform::RecordingPartyServer* server = nullptr;
    int serversMade = 0;
    platform::PhoneId phone = 0;
};

TEST_F(PartyCoordinatorTests, CtrlJShowsTheCornerAndEscapeEndsThePartyBeforeTheGameSeesIt)
{
    openGame(5);
    EXPECT_FALSE(party().isOn()) << "off by default";
    turnOn();

    auto* corner = stage.screen().findById("partyCornerView");
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(testing_support::ScreenFixture::isVisible(*corner));
    const auto* address = stage.screen().findById("partyAddressLabel");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(testing_support::ScreenFixture::textOf(*address),
              std::string(platform::RecordingPartyServer::kAddress).substr(7));
    const auto* qr = dynamic_cast<QrCodeView*>(stage.screen().findById("partyQrCode"));
    ASSERT_NE(qr, nullptr);
    ASSERT_TRUE(qr->code().has_value());
    EXPECT_GE(qr->code()->size, 21) << "a QR code of the address";
    EXPECT_EQ(party().url(), platform::RecordingPartyServer::kAddress);

    const auto* phones = stage.screen().findById("partyPhonesLabel");
    EXPECT_EQ(testing_support::ScreenFixture::textOf(*phones), "1 phone");
    (void)server->join();
    EXPECT_EQ(testing_support::ScreenFixture::textOf(*phones), "2 phones");
    server->leave();
    server->leave();
    EXPECT_EQ(testing_support::ScreenFixture::textOf(*phones), "No phones yet");

    EXPECT_TRUE(stage.screen().key(Key::Escape));
    EXPECT_FALSE(party().isOn());
    EXPECT_EQ(stage.screen().findById("partyCornerView"), nullptr);
    EXPECT_EQ(stage.game().presentedViewController(), nullptr) << "the Escape that ends the party quits no game";

    EXPECT_TRUE(stage.screen().key(Key::Escape));
    stage.settle();
    EXPECT_NE(stage.game().presentedViewController(), nullptr) << "with the party off, Escape is the game's again";
}

TEST_F(PartyCoordinatorTests, CtrlJAgainTurnsItOffAndOnWithANewServer)
{
    openGame(3);
    turnOn();
    ASSERT_TRUE(stage.screen().key(*platform::keyForCharacter('J'), KeyModifiers::Control));
    EXPECT_FALSE(party().isOn());
    EXPECT_EQ(party().url(), std::nullopt);
    ASSERT_TRUE(stage.screen().key(*platform::keyForCharacter('J'), KeyModifiers::Control));
    EXPECT_TRUE(party().isOn());
    EXPECT_EQ(serversMade, 2) << "each party has a server, and so a code, of its own";
    EXPECT_EQ(server->starts.size(), 1U);
}

TEST_F(PartyCoordinatorTests, ThePhonesFollowTheDeckAndLearnWhenTheGameEnds)
{
    openGame(3, {.topics = 2});
    turnOn();
    EXPECT_EQ(lastState(), nlohmann::json({{"type", "state"},
                                           {"mode", "zarvish"},
                                           {"title", "Zarvish"},
                                           {"playing", true},
                                           {"progress", "2 Topics, 1/3 cards"},
                                           {"card", "card 2"}}))
        << "as the big screen shows it: the first letter lowercased";

    stage.swipeTop(platform::SwipeDirection::Left);
    EXPECT_EQ(lastState()["card"], "card 1");
    EXPECT_EQ(lastState()["progress"], "2 Topics, 2/3 cards");
    const auto frames = server->broadcasts.size();
    stage.settle();
    EXPECT_EQ(server->broadcasts.size(), frames) << "a frame goes out only when something changed";

    stage.swipeTop(platform::SwipeDirection::Right);
    stage.swipeTop(platform::SwipeDirection::Right);
    EXPECT_EQ(lastState()["card"], nullptr) << "out of cards";
    ASSERT_TRUE(stage.chooseAlertAction("Yes"));
    EXPECT_FALSE(stage.isGameOnTop());
    EXPECT_EQ(lastState()["playing"], false);
}

TEST_F(PartyCoordinatorTests, APhoneSwipeIsTheBigScreensSwipeAndTheAdComesOnTheBigScreen)
{
    openGame(5, {.ads = interstitialEvery(2)});
    turnOn();
    fromPhone({{"type", "swipe"}, {"direction", "right"}});
    EXPECT_EQ(stage.progress(), "1 Topics, 2/5 cards");
    EXPECT_EQ(stage.game().cards.size(), 4U);
    EXPECT_EQ(stage.game().interstitialCounters(), (std::vector<int>{2}))
        << "the interstitial rule holds as for a touch";
    EXPECT_EQ(lastState()["card"], "card 3");
    EXPECT_TRUE(server->sent.empty()) << "a phone is sent no ad";

    // While the ad is being asked for, the card is under modalView: a phone cannot swipe.
    ASSERT_FALSE(stage.game().modalView()->isHidden());
    server->receive(phone, R"({"type":"swipe","direction":"left"})");
    stage.screen().runDueTasks();
    EXPECT_EQ(stage.progress(), "1 Topics, 2/5 cards");
}

TEST_F(PartyCoordinatorTests, WhatAPhoneCannotAskForChangesNothing)
{
    openGame(3);
    turnOn();
    const std::vector<std::string> messages = {
        "not json",
        "[]",
        R"({"type":5})",
        R"({"direction":"left"})",
        R"({"type":"swipe","direction":"up"})",
        R"({"type":"swipe"})",
        R"({"type":"add","text":5})",
        R"({"type":"settings"})",
        R"({"type":"quit"})",
    };
    for (const auto& message : messages) {
        server->receive(phone, message);
        stage.settle();
        EXPECT_EQ(stage.progress(), "1 Topics, 1/3 cards") << message;
        EXPECT_TRUE(stage.isGameOnTop()) << message;
    }
    EXPECT_TRUE(server->sent.empty());
    EXPECT_EQ(stage.console().count("Party: a phone sent a message the game does not understand; it is ignored"), 1U)
        << "one line for the phone, not one per message";
}

TEST_F(PartyCoordinatorTests, ACardFromAPhoneGoesToTonightOfTheCurrentMode)
{
    auto store = std::make_shared<RecordingPartyCardStore>();
    platform::SharedInstances::replaceForTesting<PartyCardStore>(store);
    openGame(3, {.isZarvish = false});
    turnOn();

    fromPhone({{"type", "add"}, {"text", "  Who would survive a zombie film?\n"}});
    ASSERT_EQ(store->added.size(), 1U);
    EXPECT_EQ(store->added[0],
              (RecordingPartyCardStore::Card{"Tonight", GameMode::Tessarin, "Who would survive a zombie film?"}));
    ASSERT_EQ(server->sent.size(), 1U);
    EXPECT_EQ(server->sent[0], std::make_pair(phone, std::string(R"({"type":"added"})")));
}

TEST_F(PartyCoordinatorTests, ACardIsCheckedAsAPackFileCardWouldBe)
{
    struct Case {
        std::string text;
        std::optional<std::string> kept;
    };
    std::string twoHundredAccents;
    for (int index = 0; index < 200; ++index) twoHundredAccents += "\xC3\xA9";
    const std::vector<Case> cases = {
        {"Never have I ever", "Never have I ever"},
        {" \t padded \r\n", "padded"},
        {twoHundredAccents, twoHundredAccents},
        {twoHundredAccents + "x", std::nullopt},
        {"", std::nullopt},
        {"   \n ", std::nullopt},
        {"\xE2\x80\xA8", std::nullopt},  // a line separator alone is blank
        {"bell\x07", std::nullopt},
        {"two\nlines", std::nullopt},
        {"delete\x7F", std::nullopt},
        {"c1 \xC2\x85 next line", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(PartyCoordinator::checkedCardText(c.text, &reason), c.kept) << c.text;
        EXPECT_EQ(reason.empty(), c.kept.has_value()) << c.text;
    }
}

TEST_F(PartyCoordinatorTests, ARefusedCardTellsItsPhoneWhy)
{
    auto store = std::make_shared<RecordingPartyCardStore>();
    platform::SharedInstances::replaceForTesting<PartyCardStore>(store);
    openGame(3);
    turnOn();
    fromPhone({{"type", "add"}, {"text", std::string(201, 'x')}});
    EXPECT_TRUE(store->added.empty());
    ASSERT_EQ(server->sent.size(), 1U);
    EXPECT_EQ(nlohmann::json::parse(server->sent[0].second),
              nlohmann::json({{"type", "refused"}, {"reason", "The card is too long."}}));
}

TEST_F(PartyCoordinatorTests, TheNextGameOfThatModeDealsTonightsCards)
{
    openGame(3);
    turnOn();
    fromPhone({{"type", "add"}, {"text", "Tonight's own card"}});
    const auto tonight = OwnPackStore::shared().pack("Tonight", GameMode::Zarvish);
    ASSERT_TRUE(tonight) << "the card made the player's own pack";
    EXPECT_EQ(tonight->cards, (std::vector<std::string>{"Tonight's own card"}));
    EXPECT_EQ(OwnPackStore::shared().categories(GameMode::Zarvish).size(), 1U);
    EXPECT_TRUE(OwnPackStore::shared().categories(GameMode::Tessarin).empty());
    EXPECT_EQ(stage.game().cards.size(), 3U) << "the game being played keeps its deck";

    stage.open();
    EXPECT_EQ(stage.game().numberCard, 4);
    EXPECT_EQ(stage.game().cards.back(), "Tonight's own card");
    stage.open({.isZarvish = false});
    EXPECT_EQ(stage.game().numberCard, 3) << "a card of one mode stays out of the other's games";

    // A game that has the pack chosen deals its card once.
    const std::string entry = OwnPackStore::entryFor("Tonight", GameMode::Zarvish);
    EXPECT_TRUE(PartyCardStore::shared().cardsForNextGame(GameMode::Zarvish, {"cards", entry}).empty());
}

TEST(PartyPageTests, ThePhonePageIsSmallAndFetchesNothingFromElsewhere)
{
    std::size_t bytes = 0;
    for (const char* file : {"party.html", "party.css", "party.js"}) {
        std::ifstream in(std::filesystem::path(ZARVISH_RESOURCES_DIR) / file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << file;
        bytes += text.size();
        for (const char* reference : {"http:", "https:", "//cdn", "@import", "url(", "eval(", "innerHTML"}) {
            EXPECT_EQ(text.find(reference), std::string::npos) << file << " holds " << reference;
        }
    }
    EXPECT_LT(bytes, 50U * 1024U);
}

}  // namespace
