#include <gtest/gtest.h>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Screens/ContextMenuController.h"
#include "Support/RecordingViewController.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::RecordingViewController;
using testing_support::ScreenFixture;
using Strings = std::vector<std::string>;

namespace {

// A screen with one view that adds "Remove" to menus opened over it, in a window whose
// own entries are "Import" (Ctrl+O) and "Join".
struct MenuStage {
    ScreenFixture screen;
    RecordingViewController::Log log = std::make_shared<Strings>();
    std::shared_ptr<RecordingViewController> root = std::make_shared<RecordingViewController>("R", log);
    std::shared_ptr<View> tile = std::make_shared<View>();
    Strings ran;

    MenuStage()
    {
        screen.setRoot(root);
        ContextMenuController::install(screen.window());
        screen.window().addContextMenuAction(
            {"Import", KeyPress{*keyForCharacter('O'), KeyModifiers::Control}, [this] { ran.push_back("Import"); }});
        screen.window().addContextMenuAction({"Join", std::nullopt, [this] { ran.push_back("Join"); }});
        tile->setFrame({20, 100, 100, 100});
        tile->contextMenuActions = [this] {
            return ContextMenuActions{{"Remove", std::nullopt, [this] { ran.push_back("Remove"); }}};
        };
        root->view()->addSubview(tile);
        screen.layout();
    }

    [[nodiscard]] ContextMenuController* menu() const
    {
        return dynamic_cast<ContextMenuController*>(root->presentedViewController());
    }
    [[nodiscard]] Strings titles() const
    {
        Strings found;
        if (menu()) {
            for (const auto& action : menu()->actions()) found.push_back(action.title);
        }
        return found;
    }
};

}  // namespace

TEST(ContextMenuControllerTests, TheViewsEntriesComeBeforeTheWindowsAndAChosenOneRunsAfterTheMenuCloses)
{
    MenuStage stage;
    ASSERT_TRUE(stage.screen.window().requestContextMenu(Point{50, 150}));
    stage.screen.runDueTasks();
    EXPECT_EQ(stage.titles(), (Strings{"Remove", "Import", "Join"}));
    ASSERT_NE(stage.screen.findByText("Ctrl+O"), nullptr) << "the shortcut shows beside its entry";

    stage.screen.tap(*stage.screen.findByText("Join"));
    stage.screen.runDueTasks();
    EXPECT_EQ(stage.ran, (Strings{"Join"}));
    EXPECT_EQ(stage.menu(), nullptr);

    // Elsewhere only the window's entries; a tap beside the panel closes it, running nothing.
    ASSERT_TRUE(stage.screen.window().requestContextMenu(Point{300, 700}));
    EXPECT_EQ(stage.titles(), (Strings{"Import", "Join"}));
    stage.screen.tap(Point{5, 5});
    stage.screen.runDueTasks();
    EXPECT_EQ(stage.menu(), nullptr);
    EXPECT_EQ(stage.ran, (Strings{"Join"}));
}

// The keyboard's way: the menu key or Shift+F10 over the view with the focus, Down and
// Return to choose, Escape to close; a shortcut works with no menu open.
TEST(ContextMenuControllerTests, KeysOpenMoveChooseAndClose)
{
    MenuStage stage;
    AccessibilityTree::setFocus(stage.tile.get());
    EXPECT_TRUE(stage.screen.key(Key::Menu));
    EXPECT_EQ(stage.titles(), (Strings{"Remove", "Import", "Join"}));
    EXPECT_EQ(stage.menu()->highlightedIndex(), 0u);
    EXPECT_TRUE(stage.screen.key(Key::Escape));
    EXPECT_EQ(stage.menu(), nullptr);
    EXPECT_TRUE(stage.ran.empty());

    EXPECT_TRUE(stage.screen.key(Key::F10, KeyModifiers::Shift));
    stage.screen.key(Key::Down);
    stage.screen.key(Key::Down);
    stage.screen.key(Key::Return);
    stage.screen.runDueTasks();
    EXPECT_EQ(stage.ran, (Strings{"Join"}));
    AccessibilityTree::setFocus(nullptr);

    EXPECT_TRUE(stage.screen.key(*keyForCharacter('O'), KeyModifiers::Control));
    stage.screen.runDueTasks();
    EXPECT_EQ(stage.ran, (Strings{"Join", "Import"}));
}
