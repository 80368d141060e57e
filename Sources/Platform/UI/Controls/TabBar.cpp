/*
 * Keeps a row of buttons in step with a list of items, a selected index and two tint colours.
 * Changes to these go through refresh, which pushes the whole state to the buttons, while
 * layoutSubviews places them. A tap is passed out through onSelect and leaves the selection as it
 * is until setSelectedIndex is called.
 */
#include "Platform/UI/Controls/TabBar.h"

#include "Platform/UI/Controls/TabBarButton.h"
#include "Platform/UI/Core/Screen.h"

namespace platform {

TabBar::TabBar()
{
    setBackgroundColor(Color::hex(0xF7F7F7));
}

void TabBar::setItems(const std::vector<TabBarItem>& items)
{
    for (const auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto button = std::make_shared<TabBarButton>(items[index]);
        // The handler holds its index by value and reads onSelect at tap time, so onSelect may be
        // set or replaced after the items.
        button->onTap = [this, index] {
            if (onSelect) onSelect(index);
        };
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
    refresh();
    setNeedsLayout();
}

TabBarButton* TabBar::button(std::size_t index) const
{
    return index < buttons_.size() ? buttons_[index].get() : nullptr;
}

void TabBar::setSelectedIndex(std::size_t index)
{
    // The index is kept unchecked and survives setItems; one past the last button leaves no button
    // selected.
    selectedIndex_ = index;
    refresh();
}

void TabBar::setTintColor(const Color& color)
{
    if (color == tintColor_) return;
    tintColor_ = color;
    refresh();
}

void TabBar::setUnselectedItemTintColor(const Color& color)
{
    if (color == unselectedItemTintColor_) return;
    unselectedItemTintColor_ = color;
    refresh();
}

void TabBar::refresh()
{
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        buttons_[index]->setSelected(index == selectedIndex_);
        buttons_[index]->setTintColors(tintColor_, unselectedItemTintColor_);
        // Title attributes are shared by the whole process and may have changed.
        buttons_[index]->setNeedsDisplay();
    }
}

void TabBar::layoutSubviews()
{
    if (buttons_.empty()) return;
    const Rect area = bounds();
    const double width = area.width() / static_cast<double>(buttons_.size());
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        // With 320 points and 4 items each button is 80 wide, and the third starts 160 from the
        // left edge.
        buttons_[index]->setFrame({area.x() + width * static_cast<double>(index), area.y(), width, kHeight});
    }
}

}  // namespace platform
