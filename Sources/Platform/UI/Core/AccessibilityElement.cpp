#include "Platform/UI/Core/AccessibilityElement.h"

namespace platform {

std::string AccessibilityElement::roleName() const
{
    switch (role) {
        case AccessibilityRole::None:
            return "filler";
        case AccessibilityRole::Frame:
            return "frame";
        case AccessibilityRole::Dialog:
            return "dialog";
        case AccessibilityRole::PageTabList:
            return "page tab list";
        case AccessibilityRole::Label:
            return "label";
        case AccessibilityRole::Image:
            return "image";
        case AccessibilityRole::Button:
            return "push button";
        case AccessibilityRole::ToggleButton:
            // How the desktop's tools present a two-state button (Qt shows it as one).
            return "check box";
        case AccessibilityRole::PageTab:
            return "page tab";
        case AccessibilityRole::Menu:
            return "menu";
        case AccessibilityRole::MenuItem:
            return "menu item";
    }
    return "unknown";
}

bool AccessibilityElement::isFocusable() const
{
    return focused || role == AccessibilityRole::Button || role == AccessibilityRole::ToggleButton ||
           role == AccessibilityRole::PageTab || role == AccessibilityRole::MenuItem;
}

AccessibilityElement::Action AccessibilityElement::action() const
{
    if (!isEnabled()) return Action::None;
    switch (role) {
        case AccessibilityRole::Button:
        case AccessibilityRole::PageTab:
        case AccessibilityRole::MenuItem:
            return Action::Press;
        case AccessibilityRole::ToggleButton:
            return Action::Toggle;
        default:
            return Action::None;
    }
}

std::vector<std::string> AccessibilityElement::stateNames() const
{
    // In the order of AT-SPI's state numbers, as assistive tools list them.
    const bool checked = hasTrait(traits, AccessibilityTraits::Checked);
    std::vector<std::string> names;
    if (active) names.emplace_back("active");
    // The Checked trait reads "checked" on a toggle and "selected" on a tab; other roles ignore
    // it. A chosen, enabled tab without focus gives enabled, focusable, selectable, selected,
    // sensitive, showing, visible.
    if (role == AccessibilityRole::ToggleButton && checked) names.emplace_back("checked");
    if (isEnabled()) names.emplace_back("enabled");
    if (isFocusable()) names.emplace_back("focusable");
    if (focused) names.emplace_back("focused");
    if (hasTrait(traits, AccessibilityTraits::Modal)) names.emplace_back("modal");
    if (role == AccessibilityRole::PageTab) names.emplace_back("selectable");
    if (role == AccessibilityRole::PageTab && checked) names.emplace_back("selected");
    if (isEnabled()) names.emplace_back("sensitive");
    // Both are unconditional because the tree builder leaves hidden views out before it makes
    // elements of them.
    names.emplace_back("showing");
    names.emplace_back("visible");
    if (hasTrait(traits, AccessibilityTraits::Default)) names.emplace_back("is-default");
    return names;
}

}  // namespace platform
