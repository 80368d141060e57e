/*
 * Checks which views reach the accessibility tree, by filling one screen with labelled cases and
 * comparing the tree's text outline with the expected lines. The order in which views are added
 * matters, because a later sibling lies over an earlier one: a cover has to follow the label it
 * covers. Layout runs after the whole screen is built and before the tree is read.
 */
#include <gtest/gtest.h>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Support/AccessibilityOutline.h"
#include "Support/ScreenFixture.h"

namespace {

using platform::Rect;

std::shared_ptr<platform::Label> labelAt(platform::View& parent, const std::string& text, Rect frame)
{
    auto label = std::make_shared<platform::Label>(text);
    label->setFrame(frame);
    parent.addSubview(label);
    return label;
}

// Paint and touches are set separately, because either one alone is enough to cover what lies
// behind.
std::shared_ptr<platform::View> viewAt(platform::View& parent, Rect frame, bool opaque, bool takesTouches)
{
    auto view = std::make_shared<platform::View>();
    view->setFrame(frame);
    if (opaque) view->setBackgroundColor(platform::Color::black());
    view->setUserInteractionEnabled(takesTouches);
    parent.addSubview(view);
    return view;
}

}  // namespace

TEST(AccessibilityTreeTests, OnlyWhatAPersonCouldSeeOrReachIsThere)
{
    testing_support::ScreenFixture fixture;
    auto screen = std::make_shared<platform::ViewController>();
    fixture.setRoot(screen);
    auto& root = *screen->view();

    labelAt(root, "plain", {20, 20, 100, 20});
    // Without text there is nothing to announce, so this label has no line below.
    labelAt(root, "", {20, 40, 100, 20});
    labelAt(root, "hidden", {20, 60, 100, 20})->setHidden(true);
    labelAt(root, "transparent", {20, 80, 100, 20})->setAlpha(0);
    auto group = viewAt(root, {0, 100, 200, 40}, false, true);
    labelAt(*group, "in a hidden group", {20, 0, 100, 20});
    // Takes out the label inside too, although it is still drawn.
    group->setAccessibilityElementsHidden(true);

    // Covered: by an opaque view drawn later, by a transparent one that holds touches back.
    labelAt(root, "under paint", {20, 150, 100, 20});
    viewAt(root, {0, 140, 200, 40}, true, false);
    labelAt(root, "under a touch cover", {20, 200, 100, 20});
    viewAt(root, {0, 190, 200, 40}, false, true);
    labelAt(root, "under glass", {20, 250, 100, 20});
    viewAt(root, {0, 240, 200, 40}, false, false);
    labelAt(root, "half covered", {20, 300, 100, 20});
    // The cover ends at x = 70 while the label runs from 20 to 120, so its right half stays
    // reachable and the label is listed.
    viewAt(root, {0, 290, 70, 40}, true, true);

    // Clipped away by a clipping parent; a control is one element whatever it holds.
    auto clip = viewAt(root, {0, 350, 200, 40}, false, false);
    clip->setClipsToBounds(true);
    // At y = 60 the label lies wholly below its parent, which is 40 high.
    labelAt(*clip, "clipped", {20, 60, 100, 20});
    auto button = std::make_shared<platform::Button>();
    button->setTitle("Go");
    button->setFrame({20, 400, 100, 44});
    root.addSubview(button);
    auto imageButton = std::make_shared<platform::Button>();
    imageButton->setAccessibilityLabel("Back");
    // A disabled button stays in the tree and stays focusable, but loses "enabled" and
    // "sensitive".
    imageButton->setEnabled(false);
    imageButton->setFrame({20, 450, 44, 44});
    root.addSubview(imageButton);
    auto card = viewAt(root, {20, 500, 200, 100}, false, false);
    // Plain views such as the covers get no line; the role and label make this one an element,
    // with its child nested below it.
    card->setAccessibilityRole(platform::AccessibilityRole::Dialog);
    card->setAccessibilityLabel("Card");
    labelAt(*card, "inside", {10, 10, 100, 20});
    fixture.layout();

    // Two spaces of indent mark one level. The subtree check reuses entries 6 and 7 without their
    // first indent, so a line added above them shifts those indices.
    const std::vector<std::string> expected = {
        R"(frame "Test" [enabled sensitive showing visible])",
        R"(  label "plain" [enabled sensitive showing visible])",
        R"(  label "under glass" [enabled sensitive showing visible])",
        R"(  label "half covered" [enabled sensitive showing visible])",
        R"(  push button "Go" [enabled focusable sensitive showing visible])",
        R"(  push button "Back" [focusable showing visible])",
        R"(  dialog "Card" [enabled sensitive showing visible])",
        R"(    label "inside" [enabled sensitive showing visible])",
    };
    EXPECT_EQ(testing_support::outline(platform::AccessibilityTree::build(fixture.window(), "Test")), expected);

    // A subtree on its own is seen as in the whole window.
    EXPECT_EQ(testing_support::outline(platform::AccessibilityTree::buildSubtree(*card)),
              (std::vector<std::string>{expected[6].substr(2), expected[7].substr(2)}));
}
