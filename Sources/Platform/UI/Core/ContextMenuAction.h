#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Core/Key.h"

namespace platform {

// One entry of a context menu: its title, the key that also runs it (shown beside the
// title; optional) and what it does, run on the main queue after the menu has closed.
struct ContextMenuAction {
    std::string title;
    std::optional<KeyPress> shortcut;
    std::function<void()> handler;
};

using ContextMenuActions = std::vector<ContextMenuAction>;

}  // namespace platform
