#pragma once

namespace platform {

// How the user left the host window: the size of the window when it is neither full
// screen nor maximised (in logical pixels), and whether it was full screen or maximised.
// A window that comes back full screen returns to that size when it leaves full screen.
struct WindowState {
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    bool maximized = false;

    // The sizes a stored state may have; anything outside is taken as damage.
    static constexpr int kMinimumLength = 100;
    static constexpr int kMaximumLength = 32768;

    friend bool operator==(const WindowState&, const WindowState&) = default;
};

}  // namespace platform
