#pragma once

#include <cstdint>

namespace platform {

// What a view is to assistive tools (a screen reader). None: the view is no element of
// its own; its subviews are shown in its place. The control roles (Label to PageTab)
// are leaves: what the control's subviews show is in the control's name.
// Menu is a context menu; its MenuItems are leaves like buttons.
enum class AccessibilityRole {
    None,
    Frame,
    Dialog,
    PageTabList,
    Label,
    Image,
    Button,
    ToggleButton,
    PageTab,
    Menu,
    MenuItem,
};

// Facts about an element besides its role and name, as flags.
enum class AccessibilityTraits : std::uint8_t {
    None = 0,
    // A toggle that is on, a tab that is chosen.
    Checked = 1,
    // The action that Return picks (an alert's preferred action).
    Default = 2,
    // Nothing outside the element can be reached while it shows (an alert).
    Modal = 4,
    // Not usable now.
    Disabled = 8,
};

[[nodiscard]] constexpr AccessibilityTraits operator|(AccessibilityTraits a, AccessibilityTraits b)
{
    return static_cast<AccessibilityTraits>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr bool hasTrait(AccessibilityTraits traits, AccessibilityTraits trait)
{
    return (static_cast<std::uint8_t>(traits) & static_cast<std::uint8_t>(trait)) != 0;
}

}  // namespace platform
