#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Support/ReleaseContracts.h"

using platform::View;
using platform::Window;

namespace {
class HookedView : public View {
public:
    std::function<void()> onLayout;
    std::function<void()> onDraw;

    void layoutSubviews() override
    {
        if (onLayout) onLayout();
    }
    void drawContent(platform::GraphicsContext&) const override
    {
        if (onDraw) onDraw();
    }
};

struct Tree {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> parent = std::make_shared<View>();
    std::shared_ptr<View> child = std::make_shared<View>();
    std::shared_ptr<View> other = std::make_shared<View>();

    Tree()
    {
        window->setFrame({0, 0, 40, 40});
        window->addSubview(parent);
        parent->addSubview(child);
    }
};
}  // namespace

TEST(ViewTreeContractTests, MisusingTheTreeStopsWithTheContract)
{
    struct Case {
        const char* name;
        std::function<void(Tree&)> misuse;
        const char* text;
    };
    const Case cases[] = {
        {"itself", [](Tree& tree) { tree.parent->addSubview(tree.parent); }, "not added to itself or to one of its"},
        {"an ancestor", [](Tree& tree) { tree.child->addSubview(tree.parent); }, "not added to itself or to one of"},
        {"null", [](Tree& tree) { tree.parent->addSubview(nullptr); }, "a subview is a view, not null"},
        {"index", [](Tree& tree) { tree.parent->insertSubview(tree.other, 2); }, "the index is at most the number"},
        {"below a stranger", [](Tree& tree) { tree.parent->insertSubviewBelow(tree.other, *tree.window); },
         "the sibling is a subview of this view"},
        {"above a stranger", [](Tree& tree) { tree.parent->insertSubviewAbove(tree.other, *tree.window); },
         "the sibling is a subview of this view"},
        {"front", [](Tree& tree) { tree.window->bringSubviewToFront(*tree.child); }, "brought to the front is a"},
        {"back", [](Tree& tree) { tree.window->sendSubviewToBack(*tree.child); }, "sent to the back is a subview"},
    };
    for (const auto& [name, misuse, text] : cases) {
        EXPECT_DEATH(
            {
                Tree tree;
                misuse(tree);
            },
            text)
            << name;
    }
}

TEST(ViewTreeContractTests, TheLayoutPassAndPaintingAreNotReentered)
{
    // Painting hands the frame to Qt's thread pool, whose threads a forked child lacks:
    // the child starts afresh instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Tree tree;
            auto view = std::make_shared<HookedView>();
            tree.parent->addSubview(view);
            view->onLayout = [&] { tree.window->layoutIfNeeded(); };
            tree.window->layoutIfNeeded();
        },
        "the layout pass is not started from inside itself");
    EXPECT_DEATH(
        {
            Tree tree;
            auto view = std::make_shared<HookedView>();
            view->setFrame({0, 0, 10, 10});
            tree.parent->addSubview(view);
            view->onDraw = [&] { (void)platform::QtGraphicsContext::renderToImage(*tree.window, 1); };
            (void)platform::QtGraphicsContext::renderToImage(*tree.window, 1);
        },
        "a window is not painted from inside a paint");
}

TEST(ViewTreeContractTests, AReleaseBuildLeavesTheTreeAsItWas)
{
    ReleaseContracts release;
    platform::ConsoleCapture console;
    Tree tree;
    tree.child->addSubview(tree.parent);
    tree.parent->addSubview(tree.parent);
    EXPECT_EQ(tree.parent->superview(), tree.window.get());
    EXPECT_EQ(tree.child->superview(), tree.parent.get());
    EXPECT_TRUE(tree.child->subviews().empty());

    tree.parent->insertSubview(tree.other, 5);
    EXPECT_EQ(tree.parent->subviews().back(), tree.other) << "at the end";

    auto view = std::make_shared<HookedView>();
    int passes = 0;
    view->onLayout = [&] {
        ++passes;
        tree.window->layoutIfNeeded();
    };
    tree.parent->addSubview(view);
    tree.window->layoutIfNeeded();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(console.lines().size(), 3u) << "one line per place";
}
