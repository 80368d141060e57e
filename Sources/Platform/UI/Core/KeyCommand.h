#pragma once

#include <functional>

#include "Platform/Rx/Disposable.h"

namespace platform {

// The keys of a desktop keyboard that the application may answer.
enum class Key { Left, Right, Up, Down };

// The registry of keyboard commands: the host offers each arrow key press to the
// handlers registered for it, the most recently added first, until one answers true.
// A screen registers while it is on screen (did appear) and disposes on disappearing.
// Main thread only.
class KeyCommand {
  public:
    using Handler = std::function<bool()>;

    // Registers `handler` for `key` until the answered Disposable is disposed.
    [[nodiscard]] static Disposable add(Key key, Handler handler);

    // Offers a press of `key`; answers whether a handler took it.
    static bool perform(Key key);

    // Test hook: forgets every handler.
    static void removeAll();
};

}  // namespace platform
