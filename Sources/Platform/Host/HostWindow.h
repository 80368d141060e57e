#pragma once

#include <QRasterWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Host/HostSurface.h"
#include "Platform/Host/WindowState.h"
#include "Platform/Host/WindowStateStore.h"
#include "Platform/UI/Core/Key.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/Touch.h"
#include "Platform/UI/Graphics/Geometry.h"

class QDropEvent;
class QImage;

namespace platform {

class AccessibilityBridge;
class DisplayFrameSource;
class Window;

// The one desktop window of the process. It shows the key Window's tree as the device
// of `Screen::main()`, scaled to fit with its aspect kept (letterboxed on a dark
// background) at the display's pixel ratio, and draws only when the tree asked for it
// (`Window::onNeedsDisplay`), so an idle application uses no processor time.
//
// The device is drawn at the largest scale that fits, from vector art at the display's
// pixel ratio times that scale, with its corner on a whole device pixel: any size is
// sharp, nothing is stretched. F11 and the desktop's own full-screen action toggle
// full screen (`toggleFullScreen`); with `showRemembering` the size and full-screen
// state the user chose come back at the next start.
//
// Mouse and touch input become `Touch`es in window points sent with `Window::sendTouch`;
// the mouse wheel and touchpad scrolling go to `Window::sendWheel` (a wheel notch is
// kWheelNotchPoints; a touchpad's pixels are converted to points); key presses go to
// `onKey`. Assistive tools see the tree through the window's
// AccessibilityBridge. The application's life cycle follows the window: active
// when it is exposed and focused, in the background when it is minimised or hidden.
// Files dropped from a file manager go to `Window::sendDrop`. A right click, and a touch
// held still for kLongPressDelay, open the key window's context menu there
// (`Window::requestContextMenu`; the held touch is cancelled first, so it taps nothing).
// Closing it quits the Qt application. Main thread only.
class HostWindow final : public QRasterWindow {
public:
    HostWindow();
    ~HostWindow() override;

    // Follows `Window::keyWindow()`: sizes it to the screen, takes its redraw requests and
    // schedules one frame. Called by the host after the launch; also checked before each
    // frame and each input event.
    void attachKeyWindow();

    // Offered each press of a key the platform knows (Key.h), with its modifiers;
    // answers whether it was taken. Default: F11 alone toggles full screen, anything else
    // goes to the key window's `Window::sendKey`.
    std::function<bool(const KeyPress&)> onKey;
    // The key press a Qt key event stands for; nothing for keys the platform ignores.
    [[nodiscard]] static std::optional<KeyPress> keyPressFor(int qtKey, Qt::KeyboardModifiers modifiers);
    // What a press of a key does in this window, as from the keyboard (the automation
    // driver's `key` comes in here when the window is shown): offered to `onKey`.
    // Answers whether it was taken.
    bool handleKey(const KeyPress& press);

    // What assistive tools see of this window.
    [[nodiscard]] AccessibilityBridge* accessibilityBridge() const { return accessibility_.get(); }
    // The window's interface for assistive tools (the bridge's frame).
    [[nodiscard]] QAccessibleInterface* accessibleRoot() const override;

    // Shows the window as `store` last saved it (its size, clamped to the screen, then
    // full screen or maximised as it was), else at the default size; either way without a
    // stored state, one console line says why. From then on what the user chooses is
    // saved: once a change has settled for `kSaveDelay` on the main queue, and at the
    // latest when the window goes away.
    void showRemembering(WindowStateStore store);

    // Enters full screen, or leaves it for the window it came from (maximised or not).
    void toggleFullScreen();

    // Brings the window before the user, as a desktop application does when it is handed
    // a link: shown, out of minimised (full screen or maximised as it was), raised and
    // asked to become active, passing on `activationToken` (what the desktop gave the
    // start that handed the link over; may be empty) so that the desktop lets it take the
    // focus: on Wayland as the XDG activation token, on X11 as the startup id whose
    // "_TIME" stamp goes with the window manager's _NET_ACTIVE_WINDOW request.
    void comeForward(const std::string& activationToken);

    // The state the user has chosen so far: the last size the window had while neither
    // full screen, maximised nor minimised, and whether it is full screen or maximised.
    [[nodiscard]] WindowState chosenState() const { return chosen_; }

    static constexpr Milliseconds kSaveDelay = 500;
    static constexpr Milliseconds kLongPressDelay = 500;
    // How far, in logical pixels, a held touch may wander and still be a long press.
    static constexpr double kLongPressSlop = 10;
    // How far one notch of a mouse wheel scrolls: three lines of text.
    static constexpr double kWheelNotchPoints = 48;

    // Where the device is drawn, in this window's logical pixels.
    [[nodiscard]] QRectF deviceRect() const;
    // A position in this window's logical pixels as a point of the shown Window.
    [[nodiscard]] Point windowPoint(QPointF position) const;

    // Makes the display this window is on pace `FrameClock::main()`: each update request
    // of the window ticks the clock first and then paints what the tick changed, and the
    // window asks for update requests only while the clock has subscribers. For the host
    // on real time; on virtual time the clock keeps the main queue's fixed interval. The
    // clock goes back to that default when the window goes.
    void driveFrameClock();

    // Called after each painted frame, on the main thread.
    std::function<void()> onFramePainted;

    // How many frames have been painted; for tests of idleness.
    [[nodiscard]] int paintCount() const { return paintCount_; }
    // Whether the tree asked for a frame that has not been painted yet.
    [[nodiscard]] bool isFramePending() const { return framePending_; }
    // Device pixels per point of the device as this window shows it: its scale to fit
    // times the display's pixel ratio.
    [[nodiscard]] double shownPixelRatio() const;

    // Whether showing, hiding and focusing the window make the application active or
    // send it to the background (on by default; off under a driver that sends the life
    // cycle itself).
    void setFollowsLifeCycle(bool follows) { followsLifeCycle_ = follows; }

    // Writes a PNG of the key window at the display's pixel ratio, at least 2.
    bool writeScreenshot(const std::filesystem::path& path) const;

    // The key window (laid out first) as an image of its size in points times
    // `pixelRatio`, on its own; works without a display (QT_QPA_PLATFORM=offscreen).
    [[nodiscard]] static QImage renderScreenshot(platform::Window& window, double pixelRatio);
    // Writes that image as a PNG, atomically. Answers false, with a console line, when
    // there is no key window or the file cannot be written.
    static bool writeScreenshot(const std::filesystem::path& path, double pixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showChosenIcon();
    void scheduleFrame();
    // Marks the region that shows the key window's damage for the frame about to paint.
    void markDamage();
    [[nodiscard]] HostSurface surface() const;
    void noteChosenState();
    void saveChosenState();
    void updateLifeCycle();
    void askX11WindowManagerToActivate(const std::string& startupId);
    void deliver(std::uint64_t touchId, TouchPhase phase, QPointF position);
    void watchForLongPress(std::uint64_t touchId, TouchPhase phase, QPointF position);
    void handleFileDrag(QDropEvent* event);
    [[nodiscard]] platform::Window* shownWindow() const;

    platform::Window* attached_ = nullptr;
    bool painting_ = false;
    bool framePending_ = false;
    bool followsLifeCycle_ = true;
    bool mouseDown_ = false;
    int paintCount_ = 0;
    WindowState chosen_;
    std::optional<WindowStateStore> store_;
    TaskId pendingSave_ = 0;
    TaskId pendingLongPress_ = 0;
    std::uint64_t longPressTouch_ = 0;
    QPointF longPressStart_;
    std::unique_ptr<AccessibilityBridge> accessibility_;
    std::shared_ptr<DisplayFrameSource> frameSource_;
};

}  // namespace platform
