#include <gtest/gtest.h>

#include <functional>

#include "App/Views/Card/CardScreenStage.h"
#include "Platform/UI/Core/Key.h"
#include "Platform/UI/Screens/AlertController.h"

using platform::Key;
using platform::KeyModifiers;
using platform::SwipeDirection;
using Strings = std::vector<std::string>;

namespace {

// What a player sees and hears of a game, to compare a key with the touch it stands for.
struct GameState {
    Strings cards;
    std::string progress;
    Strings spoken;
    // Counted apart from the spoken texts, because switching the speaker or quitting stops speech
    // without saying anything.
    std::size_t speechStops = 0;
    // Title of the alert on show; empty when there is none.
    std::string alert;
    std::string isSpeak;
    // Kept beside the stored flag, so a key that changes the store but leaves the button stale
    // still shows up as a difference.
    std::string speaker;
    std::size_t screens = 0;
    // The defaulted comparison takes in a new field by itself, but observe() has to fill it and
    // PrintTo() has to print it.
    friend bool operator==(const GameState&, const GameState&) = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. Cards and spoken
// texts appear only as counts, so two states that differ just in a card's text print alike.
void PrintTo(const GameState& state, std::ostream* out)
{
    *out << state.cards.size() << " cards, \"" << state.progress << "\", " << state.spoken.size() << " spoken, "
         << state.speechStops << " stops, alert \"" << state.alert << "\", isSpeak " << state.isSpeak << ", \""
         << state.speaker << "\", " << state.screens << " screens";
}

GameState observe(CardScreenStage& stage)
{
    auto& game = stage.game();
    GameState state;
    state.cards = game.cards;
    state.progress = stage.progress();
    state.spoken = stage.speech().spoken();
    state.speechStops = stage.speech().stops().size();
    // With nothing presented the cast yields null and the title stays empty.
    if (auto* alert = dynamic_cast<platform::AlertController*>(game.presentedViewController()))
        state.alert = alert->title();
    // A flag that was not stored reads as an empty string, which is distinct from "false".
    state.isSpeak = stage.data().store().string("isSpeak").value_or("");
    state.speaker = game.speakButton()->accessibilityLabel();
    state.screens = stage.navigation().viewControllers().size();
    return state;
}

// The deck and the flag must be in place before open(), which deals the cards and, with isSpeak at
// "true", reads the top one aloud.
CardScreenStage& openGame(CardScreenStage& stage)
{
    stage.writeNumbered("cards", 6);
    stage.data().store().set("true", "isSpeak");
    stage.open();
    return stage;
}

using Gesture = std::function<void(CardScreenStage&)>;

// Adds no settle() after the swipe, unlike tapOn(), so the state is observed as swipeTop() leaves
// it.
Gesture swipe(SwipeDirection direction)
{
    return [direction](CardScreenStage& stage) { stage.swipeTop(direction); };
}

// Takes a function instead of a view because the gesture is built before its stage exists; the
// button is looked up in the running game.
Gesture tapOn(const std::function<const platform::View&(CardViewController&)>& view)
{
    return [view](CardScreenStage& stage) {
        stage.tap(view(stage.game()));
        stage.settle();
    };
}

struct KeyCase {
    const char* name;
    Key key;
    Gesture touch;
};

}  // namespace

TEST(CardViewControllerKeyTests, EachKeyDoesWhatItsTouchDoes)
{
    // The return type has to be spelled out: a deduced one would drop the reference and try to
    // return a copy of the button.
    const auto back = tapOn([](CardViewController& game) -> const platform::View& { return *game.backViewButton(); });
    const auto speaker = tapOn([](CardViewController& game) -> const platform::View& { return *game.speakButton(); });
    const std::vector<KeyCase> cases = {
        {"Right", Key::Right, swipe(SwipeDirection::Right)},
        {"Page Down", Key::PageDown, swipe(SwipeDirection::Right)},
        {"Space", Key::Space, swipe(SwipeDirection::Right)},
        {"Left", Key::Left, swipe(SwipeDirection::Left)},
        {"Page Up", Key::PageUp, swipe(SwipeDirection::Left)},
        {"Up", Key::Up, swipe(SwipeDirection::Up)},
        {"Escape", Key::Escape, back},
        {"S", *platform::keyForCharacter('S'), speaker},
    };
    for (const auto& testCase : cases) {
        GameState touched;
        GameState untouched;
        {
            // This block destroys the touched stage before the key's stage is built, so only the
            // two snapshots outlive it.
            CardScreenStage stage;
            openGame(stage);
            untouched = observe(stage);
            testCase.touch(stage);
            touched = observe(stage);
        }
        CardScreenStage stage;
        openGame(stage);
        EXPECT_TRUE(stage.screen().key(testCase.key)) << testCase.name;
        stage.settle();
        EXPECT_EQ(observe(stage), touched) << testCase.name;
        // Without this, a touch and a key that both did nothing would compare equal and pass.
        EXPECT_NE(touched, untouched) << testCase.name << " does something";
    }
}

TEST(CardViewControllerKeyTests, KeysKeepTheThrottlesOfTheButtonsTheyTap)
{
    // Two presses of S within 300 ms: the first acts at once, the second when the window ends.
    CardScreenStage stage;
    openGame(stage);
    ASSERT_TRUE(stage.screen().key(*platform::keyForCharacter('S')));
    EXPECT_EQ(stage.data().store().string("isSpeak"), "false");
    stage.settle(100);
    ASSERT_TRUE(stage.screen().key(*platform::keyForCharacter('S')));
    EXPECT_EQ(stage.data().store().string("isSpeak"), "false") << "held back by the throttle";
    // 100 + 250 = 350 ms after the first press the 300 ms window is over, so the held press has
    // flipped the flag back to "true".
    stage.settle(250);
    EXPECT_EQ(stage.data().store().string("isSpeak"), "true");
    EXPECT_EQ(stage.game().speakButton()->accessibilityLabel(), "Speaker on");
}

TEST(CardViewControllerKeyTests, AnAlertTakesOnlyItsOwnKeys)
{
    CardScreenStage stage;
    openGame(stage);
    ASSERT_TRUE(stage.screen().key(Key::Escape));
    stage.settle();
    ASSERT_EQ(observe(stage).alert, "Quit Game");
    // Taken with the alert already up, so the comparison below covers the deck, speech and stored
    // flag as well as the title.
    const GameState asked = observe(stage);

    // The screen under the alert hears nothing, as it feels no touch.
    for (const Key key : {Key::Right, Key::Left, Key::Up, Key::Space, *platform::keyForCharacter('S')}) {
        EXPECT_FALSE(stage.screen().key(key)) << platform::keyName(key);
        stage.settle();
    }
    EXPECT_EQ(observe(stage), asked);

    // Escape is the cancel action: the game goes on untouched.
    ASSERT_TRUE(stage.screen().key(Key::Escape));
    stage.settle();
    EXPECT_EQ(observe(stage).alert, "");
    EXPECT_EQ(observe(stage).cards, asked.cards);
    EXPECT_TRUE(stage.isGameOnTop());

    // Return is the preferred action: "Sure" stops speech and leaves the game.
    stage.settle(400);
    ASSERT_TRUE(stage.screen().key(Key::Escape));
    stage.settle();
    // Counted while the alert is open, so the stop that opening it might cause is not credited to
    // Return.
    const std::size_t stops = stage.speech().stops().size();
    ASSERT_TRUE(stage.screen().key(Key::Return));
    stage.settle();
    EXPECT_FALSE(stage.isGameOnTop());
    EXPECT_GT(stage.speech().stops().size(), stops);
    EXPECT_FALSE(stage.screen().key(Key::Right)) << "the keys went with the screen";
}

TEST(CardViewControllerKeyTests, TheOutOfCardsAlertIsLeftOnlyByItsAction)
{
    CardScreenStage stage;
    // With a single card, one Right empties the deck and brings up the alert.
    stage.writeNumbered("cards", 1);
    stage.open();
    ASSERT_TRUE(stage.screen().key(Key::Right));
    stage.settle();
    ASSERT_EQ(observe(stage).alert, "Out Game");
    EXPECT_FALSE(stage.screen().key(Key::Escape)) << "it has no cancel action to tap";
    stage.settle();
    EXPECT_EQ(observe(stage).alert, "Out Game");
    ASSERT_TRUE(stage.screen().key(Key::Return));
    stage.settle();
    EXPECT_FALSE(stage.isGameOnTop());
}

TEST(CardViewControllerKeyTests, NoKeyReachesWhatNoTouchCanReach)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 6);
    // The counter starts at 1 and the first throw takes it to 2, a multiple of the interstitial
    // count, so the cover appears after one card.
    auto& game = stage.open({.ads = interstitialEvery(2)});

    // While the first card flies out, touches are held back and so are keys.
    ASSERT_TRUE(stage.screen().key(Key::Left));
    EXPECT_FALSE(stage.screen().key(Key::Left)) << "a second card during the throw";
    // Long enough for the throw to end, short enough for the cover to be still up.
    stage.settle(600);
    EXPECT_EQ(game.cards.size(), 5u);

    // The cover over the screen takes every touch: no key swipes, quits or toggles.
    ASSERT_FALSE(game.modalView()->isHidden());
    for (const Key key : {Key::Right, Key::Up, Key::Escape, *platform::keyForCharacter('S')}) {
        EXPECT_FALSE(stage.screen().key(key)) << platform::keyName(key);
    }
    // Gives a swipe or an alert wrongly started by those keys time to show before the deck and
    // title are read.
    stage.settle(400);
    EXPECT_EQ(game.cards.size(), 5u);
    EXPECT_EQ(observe(stage).alert, "");

    // Keys with modifiers held are not the card screen's.
    stage.settle(2000);
    ASSERT_TRUE(game.modalView()->isHidden());
    // The same key is accepted without Control on the next line, so the refusal comes from the
    // modifier and not from a busy screen.
    EXPECT_FALSE(stage.screen().key(Key::Right, KeyModifiers::Control));
    EXPECT_TRUE(stage.screen().key(Key::Right));
}

TEST(CardViewControllerKeyTests, UpRaisesTheTopCardAsTheUpSwipeDoes)
{
    CardScreenStage stage;
    openGame(stage);
    // Held across the key press to follow this very cell; it is read only while the card is still
    // in the deck.
    CardCollectionViewCell* rising = stage.topCell();
    ASSERT_NE(rising, nullptr);
    const double restingY = rising->center().y;
    ASSERT_TRUE(stage.screen().key(Key::Up));
    stage.settle(250);
    EXPECT_NEAR(rising->center().y, restingY - 50, 0.5);
    EXPECT_EQ(stage.game().cards.size(), 6u) << "still there while it rises";
    stage.settle(1000);
    EXPECT_EQ(stage.game().cards.size(), 5u);
}
