#pragma once

#include <memory>

#include "Platform/UI/Core/Key.h"

namespace platform {

class View;

// What fills a window: the screen at its root. ViewController (UI/Screens) is the one
// kind there is; the window only needs its view and tells it when it appears and
// disappears (without animation: a new root replaces the old one at once).
class WindowRoot {
public:
    virtual ~WindowRoot() = default;

    // The root's view, loaded on first access.
    [[nodiscard]] virtual const std::shared_ptr<View>& view() = 0;
    [[nodiscard]] virtual View* viewIfLoaded() const = 0;
    // Sends the will-appear (will-disappear) callback; endAppearanceTransition sends the
    // matching did-callback.
    virtual void beginAppearanceTransition(bool appearing, bool animated) = 0;
    virtual void endAppearanceTransition() = 0;
    // Offers a key press to the screens under this root; answers whether one took it.
    // Default: none does.
    virtual bool performKey(const KeyPress& /*press*/) { return false; }
};

}  // namespace platform
