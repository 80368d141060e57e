#include <gtest/gtest.h>

#include "App/Views/Card/CardScreenStage.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/KeyCommand.h"

using platform::SwipeDirection;

namespace {

// The rating popup as the card screen shows it, with the address opening at the edge
// recorded and answered by the test.
struct RatingStage {
    // The body runs after the members are built, so the handler captures a stage whose `opened`
    // and `opens` already exist. It reads `opens` at each call, which lets a test change the
    // platform's answer between two taps.
    RatingStage()
    {
        platform::RecordingServices::shared().setRecording(false);
        platform::UrlOpener::shared().setHandler([this](const std::string& url) {
            opened.push_back(url);
            return opens;
        });
        cards.writeNumbered("cards", 6);
    }
    // Loading again without overrides drops a review address that a test put in, so it does not
    // carry over into the next test.
    ~RatingStage() { platform::DeploymentSettings::load(platform::Bundle::main()); }

    RecordingCardViewController& open(std::int64_t count) { return cards.open({.rating = gameRatingAt(count)}); }
    [[nodiscard]] bool popupShown()
    {
        return !cards.game().ratingOpacityButton()->isHidden() && cards.game().ratingOpacityButton()->window();
    }
    // Swipes until the counter shows `counter` (or the deck runs out).
    void swipeTo(int counter)
    {
        // Three things end the loop: the counter is reached, the deck is empty or the popup is up.
        // A caller therefore checks the counter and the popup itself instead of assuming that the
        // target was reached.
        while (cards.game().numberCardSwipe < counter && !cards.game().cards.empty() && !popupShown()) {
            cards.swipeTop(SwipeDirection::Left);
        }
    }

    CardScreenStage cards;
    std::vector<std::string> opened;
    bool opens = true;
};

TEST(GameRatingPopupTests, ACountOfThreeShowsThePopupAtTheThirdCardOncePerInstallationEvenAfterARestart)
{
    RatingStage stage;
    auto& game = stage.open(3);
    stage.swipeTo(2);
    EXPECT_FALSE(stage.popupShown());
    stage.cards.swipeTop(SwipeDirection::Left);
    ASSERT_EQ(game.numberCardSwipe, 3);
    ASSERT_TRUE(stage.popupShown());
    // The value is stored as text, and its absence means the popup has not been shown; the test
    // with a count of zero expects nullopt here.
    EXPECT_EQ(stage.cards.data().store().string("isFirstPlayGame"), "false");
    EXPECT_EQ(game.calls.back().what, "rating");
    EXPECT_FALSE(stage.cards.speech().stops().empty()) << "speech stops for the popup";
    EXPECT_FALSE(stage.cards.screen().key(platform::Key::Left));
    stage.cards.settle();
    EXPECT_EQ(game.numberCardSwipe, 3) << "the arrow keys do not reach the stack behind the popup";

    // A later game, with the settings store read again from disk as a new process would.
    platform::UserDefaults::resetStandard();
    auto& later = stage.open(3);
    // The target of 4 lies past the popup's card. If the popup came back at 3, the loop would stop
    // there and the counter check would still pass, so the popupShown check is the one that
    // decides.
    stage.swipeTo(4);
    EXPECT_GE(later.numberCardSwipe, 3);
    EXPECT_FALSE(stage.popupShown());
}

TEST(GameRatingPopupTests, ACountOfZeroNeverShowsThePopup)
{
    RatingStage stage;
    auto& game = stage.open(0);
    stage.swipeTo(6);
    EXPECT_EQ(game.numberCardSwipe, 6);
    EXPECT_FALSE(stage.popupShown());
    EXPECT_EQ(stage.cards.data().store().string("isFirstPlayGame"), std::nullopt);
}

TEST(GameRatingPopupTests, ThePopupSpringsInFromEightTenthsCenteredAtItsWidthAndLooksAsDesigned)
{
    RatingStage stage;
    // With a count of 1 the popup is up as soon as the game opens, without a swipe.
    auto& game = stage.open(1);
    ASSERT_TRUE(stage.popupShown());
    // A fresh show starts again from 0.8.
    game.ratingOpacityButton()->setHidden(true);
    // The first show may still be animating, and its leftovers would blur the start value read
    // below.
    platform::Animation::removeAllAnimations();
    auto popup = game.ratingPopup();
    stage.cards.screen().runDueTasks();

    game.showRatingPopup();
    EXPECT_EQ(popup->transform(), platform::AffineTransform::identity()) << "the model value is the end value";
    EXPECT_NEAR(popup->presentedTransform().a, 0.8, 0.01) << "what shows starts at 0.8";
    stage.cards.settle(600);
    EXPECT_EQ(popup->presentedTransform(), platform::AffineTransform::identity());

    // Window coordinates are compared because the popup's own frame is relative to its parent. On
    // the 393 by 852 screen a width of 300 puts the left edge at 46.5, and the confirm button 35
    // further in at 81.5.
    const auto frame = popup->convertRectToWindow(popup->bounds());
    EXPECT_NEAR(frame.width(), 300, 0.01);
    EXPECT_NEAR(frame.midX(), 393 / 2.0, 0.01);
    EXPECT_NEAR(frame.midY(), 852 / 2.0, 0.5);
    EXPECT_EQ(game.ratingOpacityButton()->backgroundColor(), platform::Color::hex(0x141415, 0.85));
    EXPECT_EQ(game.ratingOpacityButton()->convertRectToWindow(game.ratingOpacityButton()->bounds()),
              (platform::Rect{0, 0, 393, 852}));
    EXPECT_EQ(popup->thankLabel()->text(), "Help Us Grow");
    EXPECT_EQ(popup->desLabel()->text(), "Show your love by giving us\na review on the Appstore");
    EXPECT_EQ(popup->confirmButton()->currentTitle(), "OK, sure");
    EXPECT_EQ(popup->confirmButton()->backgroundColor(), platform::Color::hex(0x8D65FF));
    ASSERT_TRUE(popup->nothanksButton()->styledTitle());
    EXPECT_TRUE(popup->nothanksButton()->styledTitle()->underline);
    const auto confirm = popup->confirmButton()->convertRectToWindow(popup->confirmButton()->bounds());
    EXPECT_NEAR(confirm.minX() - frame.minX(), 35, 0.01);
    EXPECT_NEAR(confirm.height(), 50, 0.01);
    const auto noThanks = popup->nothanksButton()->convertRectToWindow(popup->nothanksButton()->bounds());
    EXPECT_NEAR(frame.maxY() - noThanks.maxY(), 20, 0.01);
}

TEST(GameRatingPopupTests, TappingOutsideOrNoThanksClosesItAndOkSureClosesItOnlyOnceTheReviewPageOpened)
{
    RatingStage stage;
    platform::DeploymentSettings::load(platform::Bundle::main(),
                                       {{"StoreWriteReviewURL", "https://store.test/app/1?action=write-review"}});
    auto& game = stage.open(1);
    ASSERT_TRUE(stage.popupShown());
    stage.cards.screen().tap(platform::Point{20, 800});  // the dimmed area outside the popup
    EXPECT_FALSE(stage.popupShown()) << "closes at once";

    const auto show = [&] {
        game.showRatingPopup();
        stage.cards.settle(600);
        ASSERT_TRUE(stage.popupShown());
    };
    show();
    stage.cards.tap(*game.ratingPopup()->nothanksButton());
    EXPECT_FALSE(stage.popupShown());
    EXPECT_TRUE(stage.opened.empty());

    // Escape is "No, thanks", and does not quit the game under the popup.
    show();
    EXPECT_TRUE(stage.cards.screen().key(platform::Key::Escape));
    stage.cards.settle(600);
    EXPECT_FALSE(stage.popupShown());
    EXPECT_EQ(game.presentedViewController(), nullptr) << "no quit alert";
    EXPECT_TRUE(stage.opened.empty());

    show();
    stage.opens = false;
    stage.cards.tap(*game.ratingPopup()->confirmButton());
    stage.cards.settle(600);
    EXPECT_EQ(stage.opened, std::vector<std::string>{"https://store.test/app/1?action=write-review"});
    EXPECT_TRUE(stage.popupShown()) << "the platform could not open it: the popup stays";

    stage.opens = true;
    stage.cards.tap(*game.ratingPopup()->confirmButton());
    stage.cards.settle(600);
    EXPECT_EQ(stage.opened.size(), 2u);
    EXPECT_FALSE(stage.popupShown());

    // An address that is not valid opens nothing and leaves the popup up.
    platform::DeploymentSettings::load(platform::Bundle::main(), {{"StoreWriteReviewURL", "not an address"}});
    show();
    stage.cards.tap(*game.ratingPopup()->confirmButton());
    stage.cards.settle(600);
    EXPECT_EQ(stage.opened.size(), 2u);
    EXPECT_TRUE(stage.popupShown());
}

}  // namespace
