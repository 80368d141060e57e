#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <map>

#include "App/Views/Card/CardScreenStage.h"
#include "Platform/UI/Renderer.h"

using platform::SwipeDirection;
using Strings = std::vector<std::string>;

TEST(CardViewControllerTests, DealsEveryFileIntoOneDeckWithTheLastCardOnTop)
{
    CardScreenStage stage;
    stage.write("first", R"(["Has a plan", "Knows a song"])");
    stage.write("second", R"(["Once won a prize"])");
    auto& game = stage.open({.files = {"first", "second"}, .topics = 2});

    EXPECT_EQ(game.cards, (Strings{"Has a plan", "Knows a song", "Once won a prize"}));
    EXPECT_EQ(game.numberCard, 3);
    EXPECT_EQ(stage.progress(), "2 Topics, 1/3 cards");
    EXPECT_EQ(game.nameApplabel()->text(), "Zarvish");
    EXPECT_EQ(game.textCard, "Once won a prize");
    ASSERT_NE(stage.topCell(), nullptr);
    EXPECT_EQ(stage.topCell()->textLabel()->text(), "once won a prize");
    EXPECT_EQ(game.cell.lock().get(), stage.topCell());
}

// Renders the card screen with two real packs; with ZARVISH_SCREENSHOT_DIR set it also
// writes the picture there for a person to look at.
TEST(CardViewControllerTests, TheScreenWithTwoRealPacksShowsTheDeckInItsRainbowBorder)
{
    CardScreenStage stage;
    stage.copyRealCardFile("zarvish_party_1");
    stage.copyRealCardFile("zarvish_tech_1");
    auto& game = stage.open({.files = {"zarvish_party_1", "zarvish_tech_1"}, .topics = 2, .unshuffled = false});
    const QImage image = platform::Renderer::renderToImage(stage.screen().window(), 2);
    if (const char* directory = std::getenv("ZARVISH_SCREENSHOT_DIR")) {
        image.save(QString::fromStdString(std::string(directory) + "/card_screen.png"));
    }
    ASSERT_NE(stage.topCell(), nullptr);
    const platform::Rect card = stage.topCell()->convertRectToWindow(stage.topCell()->bounds());
    // The border's top edge in the middle, where the rainbow starts at #FFFBDB.
    const QColor border = image.pixelColor(static_cast<int>(card.midX() * 2), static_cast<int>((card.minY() + 1) * 2));
    EXPECT_GT(border.red(), 200);
    EXPECT_GT(border.green(), 200);
    EXPECT_EQ(stage.progress(), "2 Topics, 1/" + std::to_string(game.numberCard) + " cards");
}

TEST(CardViewControllerTests, TheShuffleDrawsEachPositionFromItselfToTheLast)
{
    std::vector<std::pair<std::size_t, std::size_t>> draws;
    std::vector<std::string> deck{"a", "b", "c", "d"};
    CardViewController::shuffle(deck, [&](std::size_t low, std::size_t high) {
        draws.emplace_back(low, high);
        return high;
    });
    EXPECT_EQ(draws, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(deck, (Strings{"d", "a", "b", "c"}));

    // On the system source every order of three cards comes up equally often; a biased
    // shuffle (each position swapped with any other) is 11 % off on some orders.
    std::map<Strings, int> orders;
    const auto source = CardViewController::systemRandomSource();
    for (int round = 0; round < 60000; ++round) {
        Strings three{"a", "b", "c"};
        CardViewController::shuffle(three, source);
        ++orders[three];
    }
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) EXPECT_NEAR(count, 10000, 500) << order[0] << order[1] << order[2];
}

TEST(CardViewControllerTests, AfterChangeRunsArePostedPerCountQueryAndRunTheirStepsInOrder)
{
    CardScreenStage stage;
    stage.write("cards", R"(["First card", "Second card"])");
    stage.data().store().set("true", "isSpeak");
    using Call = RecordingCardViewController::Call;
    auto& game = stage.open({.ads = interstitialEvery(1), .rating = gameRatingAt(1)});

    // The reload while dealing posted the first run; its first-card step reloaded again
    // and so posted the second. In each run the interstitial comes before the rating
    // popup, and both of the first run before the first card was spoken.
    EXPECT_EQ(game.calls, (std::vector<Call>{{"interstitial", 1, 0}, {"rating", 1, 0}, {"interstitial", 1, 1}}));
    EXPECT_EQ(stage.speech().spoken(), Strings{"Zarvish Second card"});
    EXPECT_FALSE(game.isCardFirst);
    EXPECT_EQ(stage.data().store().string("isFirstPlayGame"), "false");

    game.calls.clear();
    stage.swipeTop(SwipeDirection::Left, 2500);
    EXPECT_EQ(game.calls, (std::vector<Call>{{"interstitial", 2, 2}})) << "one run for the stack's count query";
}
