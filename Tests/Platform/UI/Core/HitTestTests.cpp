/*
 * Checks which view a window chooses for a touch at a given point, when views are hidden,
 * transformed, overlapping or animated. A fresh Tree is built for each case and changed in one
 * respect, so no case affects another. Its hit function turns the view found into its identifier,
 * which lets expectations and failures read as names. Points are in window coordinates, where the
 * unchanged panel covers 100 to 300 and the child 150 to 250 both ways.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"

using namespace platform;

namespace {

// A window with a panel at (100, 100) 200 × 200 and, inside it, a button-sized child
// at (50, 50) 100 × 100 in the panel's coordinates; each case adjusts one thing.
struct Tree {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> panel = std::make_shared<View>();
    std::shared_ptr<View> child = std::make_shared<View>();
    Tree()
    {
        window->setFrame({0, 0, 400, 800});
        panel->setFrame({100, 100, 200, 200});
        child->setFrame({50, 50, 100, 100});
        panel->addSubview(child);
        window->addSubview(panel);
        panel->setAccessibilityIdentifier("panel");
        child->setAccessibilityIdentifier("child");
        window->setAccessibilityIdentifier("window");
    }
    std::string hit(Point point) const
    {
        const View* view = window->hitTest(point);
        // A null result gets a name of its own, as there is no view to ask for an identifier.
        return view ? view->accessibilityIdentifier() : "nothing";
    }
};

}  // namespace

TEST(HitTestTests, FindsTheDeepestVisibleInteractiveViewUnderThePoint)
{
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        Point point;
        std::string expected;
    };
    // Scaling by 2 about the centre (200, 200) stretches the panel to 0 to 400 and the child to
    // 100 to 300. So (50, 50) meets only the panel, and (110, 110) already meets the child.
    const std::vector<Case> cases{
        {"the child's centre", {}, {200, 200}, "child"},
        {"the panel outside the child", {}, {110, 110}, "panel"},
        {"outside everything", {}, {10, 10}, "window"},
        {"a hidden child lets the panel take it", [](Tree& t) { t.child->setHidden(true); }, {200, 200}, "panel"},
        {"a transparent child lets the panel take it", [](Tree& t) { t.child->setAlpha(0); }, {200, 200}, "panel"},
        {"a non-interactive panel takes its subtree out",
         [](Tree& t) { t.panel->setUserInteractionEnabled(false); },
         {200, 200},
         "window"},
        {"a panel moved by its transform",
         [](Tree& t) { t.panel->setTransform(AffineTransform::translation(100, 0)); },
         {300, 200},
         "child"},
        {"the old place of a moved panel",
         [](Tree& t) { t.panel->setTransform(AffineTransform::translation(100, 0)); },
         {120, 200},
         "window"},
        {"a panel scaled about its centre",
         [](Tree& t) { t.panel->setTransform(AffineTransform::scale(2, 2)); },
         {50, 50},
         "panel"},
        {"the scaled child reaches further",
         [](Tree& t) { t.panel->setTransform(AffineTransform::scale(2, 2)); },
         {110, 110},
         "child"},
        {"a child outside the panel's bounds is not hit",
         [](Tree& t) {
             // In the window the child now covers (350, 100) to (400, 150). The point lies inside
             // it, but the panel ends at x = 300 and is passed over with its subtree.
             t.child->setFrame({250, 0, 50, 50});
         },
         {360, 110},
         "window"},
        {"a sibling in front wins",
         [](Tree& t) {
             auto front = std::make_shared<View>();
             front->setAccessibilityIdentifier("front");
             // Exactly the child's area in the window, so only the stacking order can decide.
             front->setFrame({150, 150, 100, 100});
             t.window->addSubview(front);
         },
         {200, 200},
         "front"},
        {"a higher z position wins over a later sibling",
         [](Tree& t) {
             auto front = std::make_shared<View>();
             front->setAccessibilityIdentifier("front");
             front->setFrame({150, 150, 100, 100});
             t.window->addSubview(front);
             // Lifts the panel over the sibling added after it, and the touch then goes on down to
             // the child.
             t.panel->setZPosition(1);
         },
         {200, 200},
         "child"},
    };
    for (const Case& testCase : cases) {
        Tree tree;
        // Cases without a change hold an empty function, and calling one would throw.
        if (testCase.change) testCase.change(tree);
        EXPECT_EQ(tree.hit(testCase.point), testCase.expected) << testCase.what;
    }
}

TEST(HitTestTests, AnAnimatedViewTakesNoTouchesUnlessItsAnimationAllowsThem)
{
    // On a virtual queue, so that the animations stay in flight.
    auto queue = std::make_shared<VirtualMainQueue>();
    // Installed before anything is animated, so the animation runs on virtual time and is still in
    // flight at the first checks.
    MainQueue::install(queue);
    for (const bool allows : {false, true}) {
        SCOPED_TRACE(allows ? "allowing interaction" : "not allowing interaction");
        Tree tree;
        AnimationOptions options;
        options.duration = 0.3;
        options.allowUserInteraction = allows;
        // Half transparent at the end, not 0, so the panel can be hit on its own account and a
        // miss comes from the animation alone.
        Animation::animate(options, [&] { tree.panel->setAlpha(0.5); });
        // Not allowed: the panel and its child pass the touch to what lies behind them.
        EXPECT_EQ(tree.hit({200, 200}), allows ? "child" : "window");
        EXPECT_EQ(tree.hit({110, 110}), allows ? "panel" : "window");
        // 400 ms is past the end of the 0.3 second animation, after which both settings give the
        // same answer.
        queue->advance(400);
        EXPECT_EQ(tree.hit({200, 200}), "child") << "once the animation is over";
    }
    // Animations are shared state outside the tree, so they are cleared before the queue they ran
    // on is removed.
    Animation::removeAllAnimations();
    MainQueue::install(nullptr);
}
