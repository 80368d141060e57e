#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <map>

#include "App/Views/Card/CardScreenStage.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Support/RemoteConfigManagerTestApi.h"

using platform::SwipeDirection;
using Strings = std::vector<std::string>;

// The files are joined in the order given, so the last card of the second file ends up on top.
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
    // The deck and textCard keep the capital; only the label lowers it, from "Once" to "once".
    EXPECT_EQ(stage.topCell()->textLabel()->text(), "once won a prize");
    // The controller holds this cell weakly, so lock() must find the one the stack shows on top.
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
    // Rendered at two pixels per point, which is why the sample position below is doubled: a card
    // whose top is at 100 points is sampled in row (100 + 1) * 2 = 202.
    const QImage image = platform::QtGraphicsContext::renderToImage(stage.screen().window(), 2);
    if (const char* directory = std::getenv("ZARVISH_SCREENSHOT_DIR")) {
        image.save(QString::fromStdString(std::string(directory) + "/card_screen.png"));
    }
    ASSERT_NE(stage.topCell(), nullptr);
    const platform::Rect card = stage.topCell()->convertRectToWindow(stage.topCell()->bounds());
    // The border's top edge in the middle, where the rainbow starts at #FFFBDB.
    const QColor border = image.pixelColor(static_cast<int>(card.midX() * 2), static_cast<int>((card.minY() + 1) * 2));
    // The starting colour has red 255 and green 251, so a bound of 200 leaves room for blending at
    // the edge and still rules out a dark border.
    EXPECT_GT(border.red(), 200);
    EXPECT_GT(border.green(), 200);
    // The total is taken from the game, since it depends on what the real packs contain; the deck
    // is shuffled here, so no card text is checked.
    EXPECT_EQ(stage.progress(), "2 Topics, 1/" + std::to_string(game.numberCard) + " cards");
}

// The three waiting cards show only where they stick out above the top card; the top card
// keeps 0.94 of the width and its top edge, and takes the height the stack's area leaves
// without running across the footer line, with banners on (the stack then reaches down
// past the footer) and off.
TEST(CardViewControllerTests, TheThreeWaitingCardsShowAboveTheTopCardOnEveryDevice)
{
    for (const auto* device : {"tall", "compact"}) {
        for (const bool banners : {false, true}) {
            SCOPED_TRACE(std::string(device) + (banners ? " with banners" : " without banners"));
            CardScreenStage stage;
            stage.writeNumbered("cards", 10);
            AdsConfigModel ads;
            ads.banner.enable = banners;
            auto& game = stage.open({.ads = ads, .device = device});
            ASSERT_NE(stage.topCell(), nullptr);
            const auto inWindow = [](const platform::View& view) { return view.convertRectToWindow(view.bounds()); };
            const platform::Rect top = inWindow(*stage.topCell());
            const double stackTop = inWindow(*game.cardSwiper()).minY();
            const double nameBottom = inWindow(*game.nameApplabel()).maxY();
            double nearerTop = top.minY();
            for (const int index : {8, 7, 6}) {
                ASSERT_NE(stage.cellFor(index), nullptr) << index;
                const platform::Rect waiting = inWindow(*stage.cellFor(index));
                EXPECT_LT(waiting.minY(), nearerTop - 1) << "card " << index << " sticks out past the one in front";
                EXPECT_GE(waiting.minY(), stackTop - 0.01) << "card " << index << " stays under the mode's name";
                EXPECT_GT(waiting.minY(), nameBottom) << index;
                nearerTop = waiting.minY();
            }
            EXPECT_NEAR(nearerTop, stackTop, 0.01) << "the farthest one at the stack's top edge";
            // The whole card is in the stack's area, its bottom edge and corners on screen.
            EXPECT_LE(top.maxY(), inWindow(*game.cardSwiper()).maxY() + 0.01);
            EXPECT_LE(top.maxY(), platform::Screen::main().bounds().maxY());
            const double footerTop = inWindow(*game.titlefooterLabel()).minY();
            EXPECT_LE(top.maxY(), footerTop + 0.01) << "the footer line runs across the card";
            EXPECT_NEAR(top.maxY(), std::min(footerTop, inWindow(*game.cardSwiper()).maxY()), 0.01)
                << "all the height the stack's area leaves";
            EXPECT_NEAR(top.minY(), stackTop + game.cardSwiper()->stackOffset(), 0.01) << "the card keeps its top";
            EXPECT_NEAR(top.width(), platform::Screen::main().bounds().width() * 0.94, 0.01);
        }
    }
}

// The first half fixes the algorithm with a scripted source, the second checks the real source by
// counting outcomes.
TEST(CardViewControllerTests, TheShuffleDrawsEachPositionFromItselfToTheLast)
{
    std::vector<std::pair<std::size_t, std::size_t>> draws;
    std::vector<std::string> deck{"a", "b", "c", "d"};
    // Answering with the upper bound swaps each position with the last one: a b c d becomes d b c
    // a, then d a c b, then d a b c.
    CardViewController::shuffle(deck, [&](std::size_t low, std::size_t high) {
        draws.emplace_back(low, high);
        return high;
    });
    // Three draws for four cards: the last position has only itself left to choose, so nothing is
    // drawn for it.
    EXPECT_EQ(draws, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(deck, (Strings{"d", "a", "b", "c"}));

    // On the system source every order of three cards comes up equally often; a biased
    // shuffle (each position swapped with any other) is 11 % off on some orders.
    std::map<Strings, int> orders;
    // One source serves all the rounds, so the counts describe its running sequence and not
    // repeated fresh starts.
    const auto source = CardViewController::systemRandomSource();
    for (int round = 0; round < 60000; ++round) {
        Strings three{"a", "b", "c"};
        CardViewController::shuffle(three, source);
        ++orders[three];
    }
    // An order that did not come up would have no entry in the map and would escape the loop
    // below, so the number of orders is checked first.
    ASSERT_EQ(orders.size(), 6u);
    // 60000 rounds over 6 orders give 10000 each. Chance alone strays by about 91, while the
    // biased shuffle would land near 8889 or 11111, well outside the 500 allowed.
    for (const auto& [order, count] : orders) EXPECT_NEAR(count, 10000, 500) << order[0] << order[1] << order[2];
}

// The deck is dealt through the screen's random source: one that always draws the last
// position takes the file's last card to the bottom and moves every other one up by one.
TEST(CardViewControllerTests, TheDeckIsDealtInTheOrderItsRandomSourceShuffles)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 5);
    auto& game = stage.open({.unshuffled = false, .randomSource = [](std::size_t, std::size_t high) { return high; }});

    EXPECT_EQ(game.cards, (Strings{"Card 4", "Card 0", "Card 1", "Card 2", "Card 3"}));
    EXPECT_EQ(game.textCard, "Card 3");
    ASSERT_NE(stage.topCell(), nullptr);
    EXPECT_EQ(stage.topCell()->textLabel()->text(), "card 3");
}

TEST(CardViewControllerTests, AfterChangeRunsArePostedPerCountQueryAndRunTheirStepsInOrder)
{
    CardScreenStage stage;
    stage.write("cards", R"(["First card", "Second card"])");
    stage.data().store().set("true", "isSpeak");
    using Call = RecordingCardViewController::Call;
    // With both counts at 1, dealing alone is enough to trigger them. A Call holds what was
    // requested, the counter at that moment and how many texts had been spoken by then.
    auto& game = stage.open({.ads = interstitialEvery(1), .rating = gameRatingAt(1)});

    // The reload while dealing posted the first run; its first-card step reloaded again
    // and so posted the second. In each run the interstitial comes before the rating
    // popup, and both of the first run before the first card was spoken.
    EXPECT_EQ(game.calls, (std::vector<Call>{{"interstitial", 1, 0}, {"rating", 1, 0}, {"interstitial", 1, 1}}));
    EXPECT_EQ(stage.speech().spoken(), Strings{"Zarvish Second card"});
    EXPECT_FALSE(game.isCardFirst);
    // The first run's popup has already used up this flag, which is why the second run records an
    // interstitial but no rating.
    EXPECT_EQ(stage.data().store().string("isFirstPlayGame"), "false");

    // The rating popup covers the game until it is closed.
    ASSERT_FALSE(game.ratingOpacityButton()->isHidden());
    stage.tap(*game.ratingPopup()->nothanksButton());
    stage.screen().advance(600);
    ASSERT_TRUE(game.ratingOpacityButton()->isHidden());

    // Cleared so that only the swipe's requests remain. They carry counter 2 and two spoken texts:
    // the next card was read before the interstitial was requested.
    game.calls.clear();
    stage.swipeTop(SwipeDirection::Left, 2500);
    EXPECT_EQ(game.calls, (std::vector<Call>{{"interstitial", 2, 2}})) << "one run for the stack's count query";
}

TEST(CardViewControllerTests, ADeckOfOneCardEndsAtOneOfOneWithTheOutOfCardsAlertWhoseYesPops)
{
    CardScreenStage stage;
    stage.write("cards", R"(["Only card"])");
    auto& game = stage.open();
    EXPECT_EQ(stage.progress(), "1 Topics, 1/1 cards");
    EXPECT_FALSE(stage.showsText("Out of cards?"));

    stage.swipeTop(SwipeDirection::Right);
    // The last card leaves without moving the counter, so the label does not run on to 2/1.
    EXPECT_EQ(stage.progress(), "1 Topics, 1/1 cards");
    EXPECT_TRUE(game.cards.empty());
    ASSERT_TRUE(stage.showsText("Out Game"));
    EXPECT_TRUE(stage.showsText("Out of cards?"));

    // Taken with the alert open, so exactly one stop can be pinned on "Yes".
    const auto stopsBefore = stage.speech().stops().size();
    ASSERT_TRUE(stage.chooseAlertAction("Yes"));
    EXPECT_EQ(stage.speech().stops().size(), stopsBefore + 1);
    EXPECT_FALSE(stage.isGameOnTop());
    // Only the screen beneath the game is left on the navigation stack.
    EXPECT_EQ(stage.navigation().viewControllers().size(), 1u);
}

TEST(CardViewControllerTests, TheInterstitialRuleShowsTheCoverAndAsksForAnAdAtEachMultipleOfItsCount)
{
    // Two lengths, because a deck ending on a multiple of 5 gets one request more than a deck that
    // does not.
    for (const int deck : {10, 12}) {
        SCOPED_TRACE(deck);
        CardScreenStage stage;
        stage.writeNumbered("cards", deck);
        auto& game = stage.open({.ads = interstitialEvery(5)});
        const auto& cover = *game.modalView();
        for (int swiped = 1; swiped <= deck; ++swiped) {
            const bool last = swiped == deck;
            // The card at index 0 leaves without advancing the counter.
            const int counter = std::min(swiped + 1, deck);
            // The 600 ms wait outlasts the throw but not the cover, so the cover can be seen here
            // and must be gone after the further 2000 ms.
            stage.swipeTop(swiped % 2 ? SwipeDirection::Left : SwipeDirection::Right, 600);
            EXPECT_EQ(stage.progress(), "1 Topics, " + std::to_string(counter) + "/" + std::to_string(deck) + " cards");
            const bool paced = counter % 5 == 0;
            EXPECT_EQ(!cover.isHidden(), paced) << "after card " << swiped;
            stage.settle(2000);
            EXPECT_TRUE(cover.isHidden()) << "hidden 2 seconds after the request";
            EXPECT_EQ(stage.showsText("Out of cards?"), last);
        }
        // With 10 cards the counter reaches 5 after the fourth swipe and 10 after the ninth, and
        // stays at 10 for the tenth, hence the second 10. With 12 cards it ends on 12 twice, which
        // is no multiple of 5.
        EXPECT_EQ(game.interstitialCounters(), deck == 10 ? (std::vector<int>{5, 10, 10}) : (std::vector<int>{5, 10}));
    }
}

TEST(CardViewControllerTests, TheCoverTakesEveryTouchWhileItShows)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 6);
    auto& game = stage.open({.ads = interstitialEvery(2)});
    // Moves the counter from 1 to 2, which brings up the cover, and stops waiting before it hides.
    stage.swipeTop(SwipeDirection::Left, 600);
    ASSERT_FALSE(game.modalView()->isHidden());
    // tap() returns the view that was hit: the touch aimed at the back button ends on the cover.
    EXPECT_EQ(stage.screen().tap(*game.backViewButton()), game.modalView().get());
    stage.screen().swipe(*stage.topCell(), SwipeDirection::Left);
    stage.settle(600);
    // One card fewer than the six dealt: only the swipe made before the cover came counted.
    EXPECT_EQ(game.cards.size(), 5u);
    EXPECT_FALSE(stage.showsText("Quit Game"));
}

// Switched off, or with a count of 0 or below, the interstitial rule asks for no ad and
// never lays the cover over the game, so every card's touches reach it at once.
TEST(CardViewControllerTests, AnInterstitialSwitchedOffOrCountedZeroOrBelowPacesNothing)
{
    struct Case {
        bool enable;
        int count;
    };
    for (const auto [enable, count] : {Case{true, 0}, Case{true, -3}, Case{false, 1}, Case{false, 2}}) {
        SCOPED_TRACE(testing::Message() << (enable ? "on" : "off") << ", every " << count);
        CardScreenStage stage;
        stage.writeNumbered("cards", 4);
        AdsConfigModel ads = interstitialEvery(count);
        ads.interstital.enable = enable;
        auto& game = stage.open({.ads = ads});
        for (int swiped = 1; swiped <= 3; ++swiped) {
            stage.swipeTop(SwipeDirection::Left, 600);
            EXPECT_TRUE(game.modalView()->isHidden()) << "after card " << swiped;
        }
        EXPECT_EQ(stage.screen().tap(*game.speakButton()), game.speakButton().get());
        EXPECT_TRUE(game.interstitialCounters().empty());
    }
}

TEST(CardViewControllerTests, TheRatingPopupComesOnceTheCounterShowsItsCountAndOnlyOncePerInstallation)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 5);
    auto& game = stage.open({.rating = gameRatingAt(3)});
    // The counter goes from 1 to 2, one short of the rating count; the second swipe reaches 3.
    stage.swipeTop(SwipeDirection::Left);
    EXPECT_TRUE(game.calls.empty());
    stage.swipeTop(SwipeDirection::Left);
    EXPECT_EQ(game.calls.size(), 1u);
    EXPECT_EQ(game.calls.at(0).what, "rating");
    EXPECT_EQ(game.calls.at(0).counter, 3);
    EXPECT_EQ(stage.data().store().string("isFirstPlayGame"), "false");

    stage.chooseAlertAction("Sure");  // nothing is up; the next game starts on the same installation
    // Opened on the same stage, so the stored "false" is still there. The counter reaches 3 again,
    // yet no popup is requested.
    auto& next = stage.open({.rating = gameRatingAt(3)});
    stage.swipeTop(SwipeDirection::Left);
    stage.swipeTop(SwipeDirection::Left);
    EXPECT_TRUE(next.calls.empty());
}

TEST(CardViewControllerTests, ARatingCountBeyondTheDeckKeepsTheFlag)
{
    CardScreenStage stage;
    // Two cards hold the counter at 2, so a rating count of 3 is out of reach.
    stage.writeNumbered("cards", 2);
    auto& game = stage.open({.rating = gameRatingAt(3)});
    stage.swipeTop(SwipeDirection::Left);
    stage.swipeTop(SwipeDirection::Left);
    EXPECT_TRUE(stage.showsText("Out of cards?"));
    EXPECT_TRUE(game.calls.empty());
    // Compared as an optional, so a flag that was never written passes as well as one with another
    // value.
    EXPECT_NE(stage.data().store().string("isFirstPlayGame"), std::optional<std::string>("false"));
}

TEST(CardViewControllerTests, SwipesLeftRightAndUpEachTakeTheTopCardAndReadTheNextOne)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 6);
    stage.data().store().set("true", "isSpeak");
    auto& game = stage.open();
    EXPECT_EQ(stage.speech().spoken(), Strings{"Zarvish Card 5"});

    stage.swipeTop(SwipeDirection::Left);
    EXPECT_EQ(game.cards.size(), 5u);
    EXPECT_EQ(stage.topCell()->textLabel()->text(), "card 4");
    stage.swipeTop(SwipeDirection::Right);
    EXPECT_EQ(game.textCard, "Card 3");

    // Up: the card rises 50 points over half a second, then leaves.
    CardCollectionViewCell* rising = stage.topCell();
    const double restingY = rising->center().y;
    // Sent straight to the screen, so that the test sets the waits itself and can look at the card
    // while it is still rising.
    stage.screen().swipe(*rising, SwipeDirection::Up);
    stage.settle(250);
    EXPECT_NEAR(rising->center().y, restingY - 50, 0.5);
    EXPECT_EQ(game.cards.size(), 4u) << "still there while it rises";
    stage.settle(1000);
    EXPECT_EQ(game.cards, (Strings{"Card 0", "Card 1", "Card 2"}));
    // Three cards have gone, so the fourth of six is on top.
    EXPECT_EQ(stage.progress(), "1 Topics, 4/6 cards");
    EXPECT_EQ(stage.topCell()->textLabel()->text(), "card 2");

    // The arrow keys do the same while the screen is on screen (the key table is in
    // CardViewControllerKeyTests).
    EXPECT_TRUE(stage.screen().key(platform::Key::Left));
    stage.settle();
    EXPECT_TRUE(stage.screen().key(platform::Key::Up));
    stage.settle();
    EXPECT_EQ(game.cards, Strings{"Card 0"});
    EXPECT_EQ(stage.progress(), "1 Topics, 6/6 cards");
    // One text for each card that came on top, in deck order from the end: neither the rise nor
    // the key presses made a card be read twice or skipped.
    EXPECT_EQ(stage.speech().spoken(), (Strings{"Zarvish Card 5", "Zarvish Card 4", "Zarvish Card 3", "Zarvish Card 2",
                                                "Zarvish Card 1", "Zarvish Card 0"}));
    // A downward swipe is nobody's.
    stage.screen().swipe(*stage.topCell(), SwipeDirection::Down);
    stage.settle();
    EXPECT_EQ(game.cards.size(), 1u);

    // Plays the last card, which empties the deck and brings up the alert whose "Yes" is chosen
    // next.
    ASSERT_TRUE(stage.screen().key(platform::Key::Right));
    stage.settle();
    ASSERT_TRUE(stage.chooseAlertAction("Yes"));
    EXPECT_FALSE(stage.screen().key(platform::Key::Left)) << "the keys go with the screen";
}

TEST(CardViewControllerTests, OnlyTheLastFourCardsAsDealtAreReadableUntilTheyMoveUpTheStack)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 10);
    auto& game = stage.open();
    const auto white = platform::Color::white();
    const auto dark = platform::Color::hex(0x111111);

    // Asks the controller for a cell at each index directly, because the stack shows only the top
    // four. Of ten cards, indexes 6 to 9 are the last four, so the text turns white from 6 on.
    auto& stack = *game.cardSwiper();
    for (int index = 0; index < 10; ++index) {
        auto cell = std::dynamic_pointer_cast<CardCollectionViewCell>(game.cellForCardAt(stack, index));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->textColor(), index >= 6 ? white : dark) << index;
    }
    for (int index = 6; index <= 9; ++index) EXPECT_EQ(stage.cellFor(index)->textLabel()->textColor(), white);

    stage.swipeTop(SwipeDirection::Left);
    // Card 9 has gone and card 5 has joined at the back. It was not among the last four when
    // dealt, so it starts dark.
    ASSERT_NE(stage.cellFor(5), nullptr);
    EXPECT_EQ(stage.cellFor(5)->textLabel()->textColor(), dark) << "the farthest waiting card";
    stage.swipeTop(SwipeDirection::Right);
    // One more card gone: card 5 is now one step nearer the top and readable, while card 4 has
    // taken the dark place at the back.
    EXPECT_EQ(stage.cellFor(5)->textLabel()->textColor(), white);
    EXPECT_EQ(stage.cellFor(4)->textLabel()->textColor(), dark);
    // An upward swipe needs the longer wait, since the card rises for half a second before it
    // leaves.
    stage.swipeTop(SwipeDirection::Up, 1500);
    EXPECT_EQ(stage.cellFor(4)->textLabel()->textColor(), white);
    EXPECT_EQ(stage.cellFor(3)->textLabel()->textColor(), dark);
}

TEST(CardViewControllerTests, InADeckOfThreeEveryCardIsReadableFromTheStart)
{
    CardScreenStage stage;
    // A digit and a sign have no lower case, so the first two texts must come through unchanged,
    // while "Every" becomes "every".
    stage.write("cards", R"(["9 lives", "#winning", "Every time"])");
    stage.open();
    EXPECT_EQ(stage.cellFor(0)->textLabel()->text(), "9 lives");
    EXPECT_EQ(stage.cellFor(1)->textLabel()->text(), "#winning");
    EXPECT_EQ(stage.cellFor(2)->textLabel()->text(), "every time");
    // Three cards all fall within the last four, so none is dealt dark.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(stage.cellFor(index)->textLabel()->textColor(), platform::Color::white()) << index;
    stage.swipeTop(SwipeDirection::Left);
    stage.swipeTop(SwipeDirection::Up, 1500);
    EXPECT_EQ(stage.cellFor(0)->textLabel()->textColor(), platform::Color::white());
}

TEST(CardViewControllerTests, TheQuitAlertsNoLeavesTheGameAndSureStopsSpeechAndPops)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 4);
    stage.data().store().set("true", "isSpeak");
    auto& game = stage.open();
    // One card is played first, so that "No" has to keep a game in progress and not merely one
    // that looks newly dealt.
    stage.swipeTop(SwipeDirection::Left);
    const auto stops = stage.speech().stops().size();
    const auto spoken = stage.speech().spoken();

    stage.tap(*game.backViewButton());
    stage.settle();
    ASSERT_TRUE(stage.showsText("Quit Game"));
    EXPECT_TRUE(stage.showsText("Do you want to quit the game?"));
    ASSERT_TRUE(stage.chooseAlertAction("No"));
    EXPECT_FALSE(stage.showsText("Quit Game"));
    EXPECT_TRUE(stage.isGameOnTop());
    EXPECT_EQ(game.cards.size(), 3u);
    EXPECT_EQ(stage.progress(), "1 Topics, 2/4 cards");
    // Cancelling neither stops speech nor reads the top card again.
    EXPECT_EQ(stage.speech().stops().size(), stops);
    EXPECT_EQ(stage.speech().spoken(), spoken);

    stage.tap(*game.backViewButton());
    stage.settle();
    ASSERT_TRUE(stage.chooseAlertAction("Sure"));
    EXPECT_EQ(stage.speech().stops().size(), stops + 1);
    EXPECT_FALSE(stage.isGameOnTop());
    EXPECT_EQ(stage.navigation().viewControllers().size(), 1u);
}

TEST(CardViewControllerTests, SharingTakesTheTopCardAsShownWithTheModesLeadIn)
{
    struct Case {
        bool isZarvish;
        std::string shared;
    };
    // The two modes differ in the name shown and in the lead-in: "Zarvish" goes before the card
    // when spoken and shared, while the other mode uses the card's text alone.
    for (const auto& [isZarvish, shared] :
         {Case{true, "Zarvish never says no to dessert"}, Case{false, "would you rather sing or dance?"}}) {
        CardScreenStage stage;
        stage.write("cards", isZarvish ? R"(["Never says no to dessert"])" : R"(["Would you rather sing or dance?"])");
        stage.data().store().set("true", "isSpeak");
        auto& game = stage.open({.isZarvish = isZarvish});
        EXPECT_EQ(game.nameApplabel()->text(), isZarvish ? "Zarvish" : "Tessarin");
        // Read aloud with its capital kept, shared as displayed.
        EXPECT_EQ(stage.speech().spoken(),
                  Strings{isZarvish ? "Zarvish Never says no to dessert" : "Would you rather sing or dance?"});
        stage.tap(*game.shareButton());
        stage.tap(*game.shareButton());  // inside the throttle window: collapses into one more
        stage.settle();
        // The first tap shares at once and the second when the window ends, so there are two equal
        // texts. The second round expects only its own pair, so the shared recorder has to start
        // empty with each stage.
        EXPECT_EQ(platform::RecordingServices::shared().sharedTexts, (Strings{shared, shared}));
    }
}

TEST(CardViewControllerTests, TheSpeakerSwitchStopsSpeechFlipsTheStoredFlagAndReadsFromTheNextCard)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 4);
    auto& game = stage.open();
    // Reads the button afresh at each call, so the same helper serves before and after a tap.
    const auto image = [&] { return game.speakButton()->currentImage().name(); };
    // No flag is stored yet and the switch counts as off: the unmute icon stands for off, the mute
    // icon for on.
    EXPECT_EQ(image(), "icon_speak_unmute");
    EXPECT_TRUE(stage.speech().spoken().empty());
    const auto stops = stage.speech().stops().size();

    stage.tap(*game.speakButton());
    EXPECT_EQ(image(), "icon_speak_mute");
    EXPECT_EQ(stage.data().store().string("isSpeak"), "true");
    // Switching on also stops speech once, though nothing was being read.
    EXPECT_EQ(stage.speech().stops().size(), stops + 1);
    stage.settle();
    EXPECT_TRUE(stage.speech().spoken().empty()) << "the card on top is not read on switching on";

    stage.swipeTop(SwipeDirection::Left);
    // Card 3 was on top when the speaker came on and is passed over; Card 2 is the first to be
    // read.
    EXPECT_EQ(stage.speech().spoken(), Strings{"Zarvish Card 2"});

    stage.tap(*game.speakButton());
    EXPECT_EQ(image(), "icon_speak_unmute");
    EXPECT_EQ(stage.data().store().string("isSpeak"), "false");
    stage.swipeTop(SwipeDirection::Left);
    // The list has not grown although another card came on top, so the switch holds for later
    // cards too.
    EXPECT_EQ(stage.speech().spoken(), Strings{"Zarvish Card 2"});
}

TEST(CardViewControllerTests, NoLoadableCardShowsAnEmptyStackAndTheOutOfCardsAlertAtOnce)
{
    CardScreenStage stage;
    // Cut off in the middle of the array, so it fails in decoding, while "absent" is never written
    // and fails in the lookup. The two failures log different messages.
    stage.write("broken", R"(["One",)");
    auto& game = stage.open({.files = {"absent", "broken"}, .topics = 2});
    EXPECT_TRUE(stage.console().contains(" ===> Error: Could not find file 'json'"));
    // Only the start of the line is compared, since the rest is the decoder's own wording.
    EXPECT_TRUE(std::any_of(stage.console().lines().begin(), stage.console().lines().end(),
                            [](const std::string& line) { return line.starts_with("====> Error decoding JSON: "); }));
    EXPECT_TRUE(game.cards.empty());
    EXPECT_EQ(stage.topCell(), nullptr);
    // With nothing dealt, the progress and the name stay blank instead of showing a count of zero.
    EXPECT_EQ(stage.progress(), "");
    EXPECT_EQ(game.nameApplabel()->text(), "");
    ASSERT_TRUE(stage.showsText("Out of cards?"));

    stage.tap(*game.shareButton());  // under the alert: nothing happens
    EXPECT_TRUE(platform::RecordingServices::shared().sharedTexts.empty());
    ASSERT_TRUE(stage.chooseAlertAction("Yes"));
    EXPECT_FALSE(stage.isGameOnTop());
}

TEST(CardViewControllerTests, BannersSwitchedWhileOpenMoveTheProgressLabelAndTheStackBottom)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 4);
    auto& game = stage.open();
    const double bottomMargin = platform::Screen::main().layoutMargins().bottom;
    const double height = platform::Screen::main().bounds().height();
    // Both helpers read the frames at the time of the call, so the same checks can be repeated
    // after each switch of the banners.
    const auto gap = [&] { return game.numberTopicsLabel()->frame().minY() - game.backViewButton()->frame().maxY(); };
    const auto stackBottom = [&] { return game.cardSwiper()->frame().maxY(); };
    // Without banners the label sits 30 scaled points below the back button and the stack ends 50
    // scaled points above the bottom margin. With them the gap grows to 76 and the stack reaches
    // down to the margin.
    EXPECT_NEAR(gap(), platform::scaled(30), 0.01);
    EXPECT_NEAR(stackBottom(), height - bottomMargin - platform::scaled(50), 0.01);

    RemoteConfigManagerTestApi::publishAdsConfig(banners(true));
    stage.settle(10);
    EXPECT_NEAR(gap(), platform::scaled(76), 0.01);
    EXPECT_NEAR(stackBottom(), height - bottomMargin, 0.01);
    const auto& slot = game.screenBannerContainer();
    EXPECT_EQ(slot->superview(), game.view().get());
    EXPECT_NEAR(slot->frame().height(), platform::scaled(50), 0.01);

    // Three switches with no time between them: the layout must follow the last one and keep
    // nothing from the banner state in the middle.
    RemoteConfigManagerTestApi::publishAdsConfig(banners(false));
    RemoteConfigManagerTestApi::publishAdsConfig(banners(true));
    RemoteConfigManagerTestApi::publishAdsConfig(banners(false));
    stage.settle(10);
    EXPECT_NEAR(gap(), platform::scaled(30), 0.01);
    EXPECT_NEAR(stackBottom(), height - bottomMargin - platform::scaled(50), 0.01);
    // The slot keeps its place under the cover and the footer.
    const auto& views = game.view()->subviews();
    // Gives a view's index among the children, where a later one is drawn above an earlier one. A
    // view that is not a child gets the number of children, so the first comparison below also
    // fails if the slot has been taken out.
    const auto position = [&](const platform::View* view) {
        return std::find_if(views.begin(), views.end(), [&](const auto& child) { return child.get() == view; }) -
               views.begin();
    };
    EXPECT_LT(position(slot.get()), position(game.modalView().get()));
    EXPECT_LT(position(game.speakButton().get()), position(slot.get()));
    // The index is a signed difference, so the size is cast before the comparison; the footer must
    // be the last child.
    EXPECT_EQ(position(game.titlefooterLabel().get()), static_cast<long>(views.size()) - 1);
}

TEST(CardViewControllerTests, FourSwipesThreeHundredFiftyMillisecondsApartPlayFourCards)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 10);
    auto& game = stage.open();
    // Each swipe takes 150 ms of touches; the next one starts 200 ms after it ends, while
    // the card before may still be flying (a throw lasts 300 ms).
    for (int swipe = 0; swipe < 4; ++swipe) {
        // Fetched anew for each swipe, because the card before is already on its way out and
        // another one takes the touches.
        auto* top = stage.topCell();
        ASSERT_NE(top, nullptr) << "swipe " << swipe;
        stage.screen().swipe(*top, swipe % 2 ? SwipeDirection::Right : SwipeDirection::Left);
        stage.settle(200);
    }
    stage.settle();
    // Ten cards less four leaves six, and the counter has gone from 1 to 5: no swipe was lost to a
    // throw still running.
    EXPECT_EQ(game.cards.size(), 6u);
    EXPECT_EQ(stage.progress(), "1 Topics, 5/10 cards");
    EXPECT_EQ(stage.topCell()->textLabel()->text(), "card 5");
}

TEST(CardViewControllerTests, TheButtonsStayLiveWhileACardFliesOff)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 6);
    auto& game = stage.open();
    // A failed ASSERT leaves only this lambda, not the test, so the checks after each call still
    // run.
    const auto tapWhileFlying = [&](const std::shared_ptr<platform::Button>& button) {
        stage.screen().swipe(*stage.topCell(), SwipeDirection::Left);
        ASSERT_TRUE(platform::Animation::isAnimating()) << "the card is still on its way";
        const platform::View* hit = stage.screen().tap(*button);
        // The touch may end on a view inside the button, so a descendant counts as a hit too.
        EXPECT_TRUE(hit && hit->isDescendant(*button)) << button->accessibilityIdentifier();
        stage.settle();
    };

    tapWhileFlying(game.shareButton());
    EXPECT_EQ(platform::RecordingServices::shared().sharedTexts.size(), 1u);
    // Copied before the tap as an optional, so the comparison works whether or not the flag has
    // been stored yet.
    const auto speaking = stage.data().store().string("isSpeak");
    tapWhileFlying(game.speakButton());
    EXPECT_NE(stage.data().store().string("isSpeak"), speaking) << "the speaker switched";
    tapWhileFlying(game.backViewButton());
    EXPECT_TRUE(stage.showsText("Quit Game"));
    // Each of the three calls threw one card, so 6 - 3 = 3 are left: the taps neither cancelled a
    // throw nor added one.
    EXPECT_EQ(game.cards.size(), 3u);
}
