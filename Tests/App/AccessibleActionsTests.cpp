#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <functional>

#include "App/AppScreenStage.h"
#include "App/Views/Card/CardViewController.h"
#include "App/Views/CategoryCollectionViewCell.h"
#include "App/Views/PackSelectionViewController.h"
#include "App/Views/Setting/SettingViewController.h"
#include "App/Views/TabBarViewController.h"
#include "Platform/Host/AccessibilityBridge.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/UI/Screens/AlertController.h"

namespace {

// The home on packs of the test's own, shown through a host window whose accessible
// tree is what AT-SPI reads (off screen: the window is never shown).
struct AccessibleHome {
    explicit AccessibleHome(int packs = 2)
    {
        std::string list = "[";
        for (int pack = 0; pack < packs; ++pack) {
            list += std::string(pack ? "," : "") + R"({"id":"P)" + std::to_string(pack) + R"(","name":"Pack )" +
                    std::to_string(pack) + R"(","data":["cards"],"thumb":"thumb","icon_hot_content":""})";
        }
        stage.resources->write("zarvish_pack.json", list + "]");
        stage.resources->write("tessarin_pack.json", "[]");
        stage.resources->write("cards.json", R"(["one", "two", "three"])");
        stage.resources->write("Images/thumb.svg",
                               R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
        stage.show(home);
        host.attachKeyWindow();
    }

    // The element named `name` in the tools' tree as it is now, if any.
    QAccessibleInterface* find(const std::string& name)
    {
        stage.fixture().layout();
        host.accessibilityBridge()->frameDidPaint();
        const std::function<QAccessibleInterface*(QAccessibleInterface*)> search = [&](QAccessibleInterface* node) {
            if (node->text(QAccessible::Name).toStdString() == name) return node;
            for (int index = 0; index < node->childCount(); ++index) {
                if (auto* found = search(node->child(index))) return found;
            }
            return static_cast<QAccessibleInterface*>(nullptr);
        };
        return search(QAccessible::queryAccessibleInterface(&host));
    }

    // Takes the element's one action as a tool does, then lets a moment pass.
    void act(QAccessibleInterface* element)
    {
        ASSERT_NE(element, nullptr);
        auto* actions = element->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_EQ(actions->actionNames().size(), 1);
        actions->doAction(actions->actionNames().front());
        stage.fixture().advance(10);
    }

    [[nodiscard]] PackSelectionViewController& zarvish() const
    {
        return dynamic_cast<PackSelectionViewController&>(*home->viewControllers()[0]);
    }
    [[nodiscard]] platform::ViewController* top() const { return stage.navigation->topViewController(); }

    AppScreenStage stage;
    std::shared_ptr<TabBarViewController> home = std::make_shared<TabBarViewController>();
    platform::HostWindow host;
};

TEST(AccessibleActionsTests, EachControlsActionDoesWhatItsTapDoes)
{
    AccessibleHome tools;
    auto* tile = tools.find("Pack 1, 3 cards");
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->actionInterface(), nullptr) << "the tile offers no action";
    EXPECT_EQ(tile->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    tools.act(tile);
    EXPECT_EQ(tools.zarvish().categoriesIDs, (std::vector<std::string>{"P1"}));
    EXPECT_TRUE(tools.find("Pack 1, 3 cards")->state().checked);
    tools.act(tools.find("Pack 1, 3 cards"));
    EXPECT_TRUE(tools.zarvish().categoriesIDs.empty()) << "a second toggle takes the pack back";

    ASSERT_NE(tools.find("Zarvish")->actionInterface(), nullptr);
    EXPECT_EQ(tools.find("Zarvish")->actionInterface()->actionNames().size(), 0) << "a label does nothing";

    tools.act(tools.find("Tessarin"));
    EXPECT_EQ(tools.home->selectedIndex(), 1u);
    tools.act(tools.find("Zarvish"));
    EXPECT_EQ(tools.home->selectedIndex(), 0u);

    tools.act(tools.find("Pack 0, 3 cards"));
    auto* play = tools.find("Play Now, 1 topics, 3 cards");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    tools.act(play);
    tools.stage.fixture().advance(1000);
    EXPECT_NE(dynamic_cast<CardViewController*>(tools.top()), nullptr);
}

TEST(AccessibleActionsTests, AnActionGoesThroughTheTapsThrottleAndHitRules)
{
    AccessibleHome tools;
    // The settings button lets one tap act per 3 seconds, the rest wait for the window.
    auto* settings = tools.find("Settings");
    tools.act(settings);
    tools.act(settings);
    tools.stage.fixture().advance(1000);
    EXPECT_NE(dynamic_cast<SettingViewController*>(tools.top()), nullptr);
    EXPECT_EQ(tools.stage.navigation->viewControllers().size(), 2u) << "the second waits for the window";
    tools.stage.navigation->pop(platform::Animated::No);
    tools.stage.fixture().advance(3000);
    tools.stage.navigation->popToRoot(platform::Animated::No);
    tools.stage.fixture().advance(10);

    // A tile under an alert is out of a touch's reach, so out of a tool's too.
    auto* tile = tools.find("Pack 0, 3 cards");
    ASSERT_NE(tile, nullptr);
    auto* actions = tile->actionInterface();
    ASSERT_NE(actions, nullptr);
    auto alert = std::make_shared<platform::AlertController>("Title", "Message");
    alert->addAction({"OK", platform::AlertActionStyle::Default, {}});
    tools.home->present(alert, platform::Animated::No);
    tools.stage.fixture().advance(10);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    tools.stage.fixture().advance(10);
    EXPECT_TRUE(tools.zarvish().categoriesIDs.empty());
}

TEST(AccessibleActionsTests, AReusedTileTellsItsNewName)
{
    AccessibleHome tools(12);
    std::vector<std::string> named;
    platform::AccessibilityBridge::setListenerForTesting([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::NameChanged)
            named.push_back(event.accessibleInterface()->text(QAccessible::Name).toStdString());
    });
    ASSERT_NE(tools.find("Pack 0, 3 cards"), nullptr);
    named.clear();
    auto& grid = *tools.zarvish().categoriesCollectionView;
    grid.setContentOffset({0, grid.contentSize().height - grid.bounds().height()});
    ASSERT_NE(tools.find("Pack 11, 3 cards"), nullptr);
    platform::AccessibilityBridge::setListenerForTesting(nullptr);
    EXPECT_NE(std::find(named.begin(), named.end(), "Pack 11, 3 cards"), named.end())
        << "the cell that showed an earlier pack now shows this one: " << testing::PrintToString(named);
}

}  // namespace
