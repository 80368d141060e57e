#pragma once

#include <functional>

#include "Platform/UI/Core/Key.h"

namespace platform {

// A key a screen answers while it is the key screen of its window (the top-most screen
// presented; see Window::sendKey), with the modifiers that must be held exactly.
//
// A key stands for a touch: its action reaches the handler the touch reaches (a button's
// tap, a collection item's tap, a gesture's action), under the same rules, and only when
// the touch could reach it (see View::isReachableByTouch). The action answers whether
// the key was taken; a key not taken goes on to the screen's container.
struct KeyCommand {
    using Action = std::function<bool()>;

    Key key = Key::Escape;
    KeyModifiers modifiers = KeyModifiers::None;
    Action action;

    [[nodiscard]] bool matches(const KeyPress& press) const { return press.key == key && press.modifiers == modifiers; }
};

}  // namespace platform
