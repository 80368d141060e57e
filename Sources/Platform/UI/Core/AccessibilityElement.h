#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Core/AccessibilityRole.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

class View;

// One object that assistive tools see: a view with a role of its own, as it is on
// screen when the tree was built (AccessibilityTree).
struct AccessibilityElement {
    // The view it stands for; `view` may be used only while the tree is current (the
    // same main-queue turn), `handle` tells later whether the view still exists. The
    // window's own element has the window here.
    View* view = nullptr;
    std::weak_ptr<View> handle;
    AccessibilityRole role = AccessibilityRole::None;
    std::string name;
    AccessibilityTraits traits = AccessibilityTraits::None;
    // Whether it has the accessibility focus (AccessibilityTree::setFocus).
    bool focused = false;
    // For the window's frame: whether the application is active (in front).
    bool active = false;
    // Where it is shown, in window points, cut to what its clipping ancestors show.
    Rect frame;
    std::vector<AccessibilityElement> children;

    // The role and states by their AT-SPI names ("push button"; "enabled", "checked", ...).
    [[nodiscard]] std::string roleName() const;
    [[nodiscard]] std::vector<std::string> stateNames() const;
    [[nodiscard]] bool isEnabled() const { return !hasTrait(traits, AccessibilityTraits::Disabled); }
    [[nodiscard]] bool isFocusable() const;

    // What a tool can do with the element, the tap of a control a touch can reach:
    // pressing a button or a tab, toggling a toggle. None for the rest and while disabled.
    enum class Action { None, Press, Toggle };
    [[nodiscard]] Action action() const;
};

}  // namespace platform
