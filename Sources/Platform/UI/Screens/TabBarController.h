#pragma once

#include <memory>
#include <vector>

#include "Platform/UI/Controls/TabBar.h"
#include "Platform/UI/Core/ContainerView.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

// Tabs of screens with a tab bar along the bottom (TabBar::kHeight plus the screen's
// bottom layout margin). Every tab screen's view loads when the container's does; only
// the selected one is in the tree, above the bar, and receives appearance callbacks
// while the container is on screen. Tapping an item selects its tab; Ctrl+1 to Ctrl+9
// stand for taps on the first nine items.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    [[nodiscard]] std::string typeName() const override { return "TabBarController"; }

    // Replaces the tabs; the first is selected.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }

    [[nodiscard]] std::size_t selectedIndex() const { return selectedIndex_; }
    // Ignored for an index without a tab.
    void setSelectedIndex(std::size_t index);
    [[nodiscard]] ViewController* selectedViewController() const;

    [[nodiscard]] TabBar& tabBar();

    [[nodiscard]] ViewController* childForKeys() const override { return selectedViewController(); }

protected:
    void loadView() override;
    [[nodiscard]] std::vector<ViewController*> childrenForAppearance() const override;

private:
    [[nodiscard]] TabBarController* asTabBarController() const override { return const_cast<TabBarController*>(this); }

    void installTabs();
    void showSelected();
    void layoutContent(ContainerView& container);

    std::vector<std::shared_ptr<ViewController>> tabs_;
    std::size_t selectedIndex_ = 0;
    std::shared_ptr<TabBar> tabBar_;
    std::shared_ptr<View> selectedView_;
};

}  // namespace platform
