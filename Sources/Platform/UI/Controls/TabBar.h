#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/UI/Controls/TabBarItem.h"
#include "Platform/UI/Core/View.h"

namespace platform {

class TabBarButton;

// The bar of a TabBarController: one button per item, side by side, each with its image
// above its title. Template images take `tintColor` when selected and
// `unselectedItemTintColor` otherwise; original images keep their colours. Titles use
// the tab bar items' shared title attributes, coloured like template images when no
// colour is shared.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    TabBar();
    [[nodiscard]] std::string typeName() const override { return "TabBar"; }

    void setItems(const std::vector<TabBarItem>& items);
    [[nodiscard]] std::size_t itemCount() const { return buttons_.size(); }
    [[nodiscard]] TabBarButton* button(std::size_t index) const;
    void setSelectedIndex(std::size_t index);
    [[nodiscard]] std::size_t selectedIndex() const { return selectedIndex_; }

    [[nodiscard]] const Color& tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    [[nodiscard]] const Color& unselectedItemTintColor() const { return unselectedItemTintColor_; }
    void setUnselectedItemTintColor(const Color& color);
    // The bar's background.
    [[nodiscard]] const Color& barTintColor() const { return backgroundColor(); }
    void setBarTintColor(const Color& color) { setBackgroundColor(color); }

    // Runs on the main queue when an item is tapped, with its index.
    std::function<void(std::size_t)> onSelect;

    void layoutSubviews() override;

protected:
    [[nodiscard]] AccessibilityRole defaultAccessibilityRole() const override { return AccessibilityRole::PageTabList; }

private:
    void refresh();

    std::vector<std::shared_ptr<TabBarButton>> buttons_;
    std::size_t selectedIndex_ = 0;
    Color tintColor_ = Color::hex(0x007AFF);
    Color unselectedItemTintColor_ = Color::hex(0x999999);
};

}  // namespace platform
