#include <gtest/gtest.h>

#include "App/Views/Card/CardScreenStage.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Support/AccessibilityOutline.h"

using Lines = std::vector<std::string>;

namespace {
Lines accessibleOutline(CardScreenStage& stage)
{
    stage.screen().layout();
    return testing_support::outline(platform::AccessibilityTree::build(stage.screen().window(), "Zarvish"));
}

constexpr const char* kFrame = R"(frame "Zarvish" [enabled sensitive showing visible])";
}  // namespace

TEST(CardViewControllerAccessibilityTests, ToolsSeeTheTopCardTheCountersAndTheNamedImageButtons)
{
    CardScreenStage stage;
    stage.writeNumbered("cards", 6);
    stage.data().store().set("true", "isSpeak");
    auto& game = stage.open({.ads = interstitialEvery(2)});

    const Lines expected = {
        kFrame,
        R"(  push button "Back" [enabled focusable sensitive showing visible])",
        R"(  label "1 Topics, 1/6 cards" [enabled sensitive showing visible])",
        R"(  label "Zarvish" [enabled sensitive showing visible])",
        R"(  label "card 5" [enabled focusable focused sensitive showing visible])",
        R"(  push button "Share" [enabled focusable sensitive showing visible])",
        R"(  push button "Speaker on" [enabled focusable sensitive showing visible])",
        R"(  label "Swipe left/right for the next card" [enabled sensitive showing visible])",
    };
    EXPECT_EQ(accessibleOutline(stage), expected) << "the waiting cards are not there";

    // The next card takes the focus as it comes on top, so a reader reads it; while the
    // transparent cover holds touches back, what lies under it is not there either.
    stage.swipeTop(platform::SwipeDirection::Left, 600);
    ASSERT_FALSE(game.modalView()->isHidden());
    EXPECT_EQ(accessibleOutline(stage),
              (Lines{kFrame, R"(  label "Swipe left/right for the next card" [enabled sensitive showing visible])"}));
    stage.settle(2000);
    ASSERT_TRUE(game.modalView()->isHidden());
    const Lines next = accessibleOutline(stage);
    ASSERT_EQ(next.size(), expected.size());
    EXPECT_EQ(next[2], R"(  label "1 Topics, 2/6 cards" [enabled sensitive showing visible])");
    EXPECT_EQ(next[4], R"(  label "card 4" [enabled focusable focused sensitive showing visible])");

    // The speaker button says what it will be after the tap.
    stage.tap(*game.speakButton());
    EXPECT_EQ(accessibleOutline(stage)[6],
              R"(  push button "Speaker off" [enabled focusable sensitive showing visible])");

    // The quit alert is a dialog over a screen the tools no longer see.
    stage.settle(400);
    stage.tap(*game.backViewButton());
    stage.settle();
    const Lines asked = {
        kFrame,
        R"(  dialog "Quit Game" [enabled modal sensitive showing visible])",
        R"(    label "Quit Game" [enabled sensitive showing visible])",
        R"(    label "Do you want to quit the game?" [enabled sensitive showing visible])",
        R"(    push button "No" [enabled focusable sensitive showing visible])",
        R"(    push button "Sure" [enabled focusable sensitive showing visible is-default])",
    };
    EXPECT_EQ(accessibleOutline(stage), asked);
}
