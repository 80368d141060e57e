/*
 * Shows the platform's key window inside a Qt raster window and feeds it the desktop's input.
 * Paint events, pointer input and keys each call `attachKeyWindow` first, so a change of key
 * window is picked up at the next of them. A change in the attached window calls `scheduleFrame`,
 * and the resulting paint event lays the tree out, draws it scaled and letterboxed, then informs
 * the accessibility bridge. Separately, window state changes drive the application's life cycle
 * and are noted in `chosen_`, which is saved after a delay. `attached_` is not owned and must pass
 * `isWindowAlive` before it is followed.
 */
#include "Platform/Host/HostWindow.h"

#include "Platform/Foundation/Bundle.h"

#include <QAccessible>
#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Host/AccessibilityBridge.h"
#include "Platform/Services/AlternateIconService.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

namespace {

const QColor kLetterboxColor(0x16, 0x16, 0x18);
// The share of the available screen height the window takes at first.
constexpr double kInitialScreenShare = 0.9;
constexpr std::uint64_t kMouseTouchId = 1;
// Touch points get ids above the mouse's.
constexpr std::uint64_t kFirstTouchPointId = 2;

// Searches by address without following the pointer, so it may be asked about a window that is
// already destroyed.
bool isWindowAlive(const Window* window)
{
    const auto& all = Window::windows();
    return window && std::find(all.begin(), all.end(), window) != all.end();
}

}  // namespace

HostWindow::HostWindow()
    : onKey([this](const KeyPress& press) {
          // F11 is the desktop's full-screen key, above whatever screen is shown.
          if (press.key == Key::F11 && press.modifiers == KeyModifiers::None) {
              toggleFullScreen();
              return true;
          }
          // With no key window this answers false, and `keyPressEvent` then leaves the key to Qt.
          platform::Window* key = platform::Window::keyWindow();
          return key && key->sendKey(press);
      }),
      accessibility_(std::make_unique<AccessibilityBridge>(*this))
{
    setTitle(QString::fromStdString(Bundle::main().displayName()));
    const Size device = Screen::main().device().size;
    QSize size(static_cast<int>(device.width), static_cast<int>(device.height));
    if (const QScreen* display = screen()) {
        const double available = display->availableGeometry().height() * kInitialScreenShare;
        // Only a device taller than the allowed share is shrunk, with its aspect kept: 800 by 1800
        // on a screen with 1000 available gets 900, a factor of 0.5, and opens at 400 by 900.
        if (available > 0 && available < device.height) {
            const double factor = available / device.height;
            size = QSize(static_cast<int>(device.width * factor), static_cast<int>(device.height * factor));
        }
    }
    resize(size);
    chosen_.width = size.width();
    chosen_.height = size.height();
    // The icon chosen among the alternate icons, kept by the platform, is set once the
    // first frame is painted (paintEvent): reading it loads Qt's SVG icon engine, which
    // the first frame does not need.
    auto& icons = AlternateIconService::shared();
    // The service is shared and the callback captures this window, so the destructor has to clear
    // it.
    icons.onIconChanged = [this](const std::filesystem::path& picture) {
        setIcon(QIcon(QString::fromStdString(picture.string())));
    };
}

void HostWindow::showChosenIcon()
{
    if (const auto picture = AlternateIconService::shared().currentIconPath()) {
        setIcon(QIcon(QString::fromStdString(picture->string())));
    }
}

HostWindow::~HostWindow()
{
    // Callbacks that capture this window are removed before its members go, and the bridge is
    // destroyed while the window it refers to still exists.
    AlternateIconService::shared().onIconChanged = nullptr;
    accessibility_.reset();
    if (isWindowAlive(attached_)) attached_->onNeedsDisplay = nullptr;
    // A save still waiting is cancelled, since it would run on a destroyed window, and is done at
    // once so the last change is not lost.
    if (pendingSave_) {
        MainQueue::main().cancel(pendingSave_);
        saveChosenState();
    }
}

void HostWindow::showRemembering(WindowStateStore store)
{
    // The store is read before it is moved into `store_`.
    const std::optional<WindowState> stored = store.load();
    store_ = std::move(store);
    Qt::WindowStates states;
    if (stored) {
        QSize size(stored->width, stored->height);
        // A size chosen on a larger screen is cut to this one.
        if (const QScreen* display = screen()) size = size.boundedTo(display->availableGeometry().size());
        resize(size);
        // The remembered size is the cut one, and the maximised flag is kept even under full
        // screen so that `toggleFullScreen` can return to it.
        chosen_ = {size.width(), size.height(), stored->fullScreen, stored->maximized};
        if (stored->maximized) states |= Qt::WindowMaximized;
        if (stored->fullScreen) states |= Qt::WindowFullScreen;
    }
    setWindowStates(states);
    show();
    // Some platforms forget a state set before the window was shown.
    if (windowStates() != states) setWindowStates(states);
}

void HostWindow::toggleFullScreen()
{
    if (windowStates().testFlag(Qt::WindowFullScreen)) {
        // Desktops drop the maximised flag while full screen; the window remembers it.
        setWindowStates(chosen_.maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    } else {
        // Minimised is dropped because a window going full screen must be visible; a maximised
        // flag stays set.
        setWindowStates((windowStates() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    }
}

void HostWindow::noteChosenState()
{
    const Qt::WindowStates states = windowStates();
    // Minimising is passing, so it changes nothing that is remembered.
    if (states.testFlag(Qt::WindowMinimized)) return;
    WindowState next = chosen_;
    next.fullScreen = states.testFlag(Qt::WindowFullScreen);
    // Full screen hides whether the window underneath is maximised: it stays as it was.
    if (!next.fullScreen) next.maximized = states.testFlag(Qt::WindowMaximized);
    // A window that fills the screen, or with its frame the desktop's work area, is one
    // changing state before its state says so, not a size the user dragged it to.
    const QScreen* display = screen();
    const bool screenSized = display && (size() == display->geometry().size() ||
                                         frameGeometry().size() == display->availableGeometry().size());
    const bool measurable = width() >= WindowState::kMinimumLength && height() >= WindowState::kMinimumLength &&
                            width() <= WindowState::kMaximumLength && height() <= WindowState::kMaximumLength;
    // The size is taken only from a plain window. Maximising a window of 500 by 900 therefore
    // keeps 500 by 900 as the size to return to.
    if (!next.fullScreen && !next.maximized && !screenSized && measurable) {
        next.width = width();
        next.height = height();
    }
    if (next == chosen_) return;
    chosen_ = next;
    // Without a store, or before the window is visible, the change is kept in `chosen_` but no
    // save is planned.
    if (!store_ || !isVisible()) return;
    MainQueue& queue = MainQueue::main();
    // Each change restarts the delay, so dragging an edge ends in one save and not one per resize
    // event.
    if (pendingSave_) queue.cancel(pendingSave_);
    pendingSave_ = queue.postAfter(kSaveDelay, [this] {
        // Zero means that no save is waiting; it is set first so the finished task is not
        // cancelled later.
        pendingSave_ = 0;
        saveChosenState();
    });
}

void HostWindow::saveChosenState()
{
    if (store_) store_->save(chosen_);
}

platform::Window* HostWindow::shownWindow() const
{
    return isWindowAlive(attached_) ? attached_ : nullptr;
}

void HostWindow::attachKeyWindow()
{
    platform::Window* key = platform::Window::keyWindow();
    if (key != attached_) {
        // The window left behind must stop asking this one for frames. It may be gone already, so
        // it is checked first.
        if (isWindowAlive(attached_)) attached_->onNeedsDisplay = nullptr;
        attached_ = key;
        if (key) key->onNeedsDisplay = [this] { scheduleFrame(); };
        scheduleFrame();
    }
    if (key) {
        const Rect screenBounds = Screen::main().bounds();
        // The key window always has the device's size in points; resizing the host window changes
        // the scale and not the layout.
        if (key->frame() != screenBounds) key->setFrame(screenBounds);
    }
}

void HostWindow::scheduleFrame()
{
    // Changes made while a frame is painted (the layout pass) are in that frame already.
    if (painting_) return;
    framePending_ = true;
    // A raster window paints on an update request only where something is marked dirty;
    // `update()` marks the window and asks for the frame (coalesced to the display's pace).
    update();
}

QRectF HostWindow::deviceRect() const
{
    const Size device = Screen::main().device().size;
    // The same fit and corner rounding as in `HostSurface`. `paintEvent` and `windowPoint` both
    // use this rectangle, which keeps input aligned with the picture.
    const double scale = std::min(width() / device.width, height() / device.height);
    const double shownWidth = device.width * scale;
    const double shownHeight = device.height * scale;
    // The corner on a whole device pixel keeps every edge the art puts on one there too.
    const double ratio = devicePixelRatio();
    const auto snapped = [ratio](double logical) { return std::floor(logical * ratio) / ratio; };
    return {snapped((width() - shownWidth) / 2), snapped((height() - shownHeight) / 2), shownWidth, shownHeight};
}

double HostWindow::shownPixelRatio() const
{
    const double deviceWidth = Screen::main().device().size.width;
    if (deviceWidth <= 0) return devicePixelRatio();
    // Device pixels per point: a device 400 points wide shown 600 logical pixels wide at ratio 2
    // gives 1.5 times 2, or 3.
    return deviceRect().width() / deviceWidth * devicePixelRatio();
}

Point HostWindow::windowPoint(QPointF position) const
{
    const QRectF shown = deviceRect();
    const Size device = Screen::main().device().size;
    if (shown.width() <= 0 || shown.height() <= 0) return {};
    // With the device shown from x = 100 and 600 wide for 400 points, position 400 becomes 300 *
    // 400 / 600 = 200. Nothing is clamped, so a position on the letterbox lies outside the device,
    // such as -40 for position 40.
    return {(position.x() - shown.x()) * device.width / shown.width(),
            (position.y() - shown.y()) * device.height / shown.height()};
}

void HostWindow::paintEvent(QPaintEvent*)
{
    attachKeyWindow();
    painting_ = true;
    framePending_ = false;
    ++paintCount_;
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), height()), kLetterboxColor);
    if (platform::Window* window = shownWindow()) {
        // Runs while `painting_` is set, so the display requests that layout causes do not
        // schedule another frame.
        window->layoutIfNeeded();
        const QRectF shown = deviceRect();
        const double scale = shown.width() / Screen::main().device().size.width;
        painter.save();
        // Without the clip, views that reach past the device's edge would draw over the letterbox.
        painter.setClipRect(shown);
        painter.fillRect(shown, Qt::black);
        painter.translate(shown.topLeft());
        painter.scale(scale, scale);
        QtGraphicsContext context(painter);
        Renderer::renderWindow(*window, context);
        painter.restore();
    }
    // Cleared before the bridge and the callback run, so that changes they make do schedule a new
    // frame.
    painting_ = false;
    accessibility_->frameDidPaint();
    // The zero timer runs from the event loop, after this first paint event has returned.
    if (paintCount_ == 1) QTimer::singleShot(0, this, [this] { showChosenIcon(); });
    if (onFramePainted) onFramePainted();
}

bool HostWindow::event(QEvent* event)
{
    // The base class goes first, since it dispatches to the handlers such as `paintEvent`; the
    // life cycle is then judged on the state after the event.
    const bool handled = QRasterWindow::event(event);
    switch (event->type()) {
        case QEvent::Expose:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            updateLifeCycle();
            break;
        default:
            break;
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange) noteChosenState();
    return handled;
}

void HostWindow::updateLifeCycle()
{
    if (!followsLifeCycle_) return;
    Application& application = Application::shared();
    const bool minimised = windowStates().testFlag(Qt::WindowMinimized);
    const bool shown = isVisible() && isExposed() && !minimised;
    // Becoming active needs both visibility and focus, but losing focus alone changes nothing: the
    // application goes to the background only when the window is no longer shown.
    if (shown && isActive()) {
        application.becomeActive();
    } else if (!shown && application.state() == ApplicationState::Active) {
        // A held button is cancelled before the background, as its release may never arrive. With
        // `mouseDown_` cleared, a release that does arrive is ignored and the touch does not end
        // twice.
        if (mouseDown_) {
            mouseDown_ = false;
            deliver(kMouseTouchId, TouchPhase::Cancelled, {});
        }
        application.enterBackground();
    }
}

void HostWindow::deliver(std::uint64_t touchId, TouchPhase phase, QPointF position)
{
    attachKeyWindow();
    platform::Window* window = shownWindow();
    if (!window) return;
    Touch touch;
    touch.id = touchId;
    touch.phase = phase;
    touch.locationInWindow = windowPoint(position);
    // The main queue's clock also times the frames of `DisplayFrameSource`, so touch and frame
    // times can be compared.
    touch.timestamp = MainQueue::main().clock().monotonicMilliseconds();
    window->sendTouch(touch);
}

void HostWindow::mousePressEvent(QMouseEvent* event)
{
    // Mouse events that Qt made from touches are already delivered as touches.
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton) return;
    if (mouseDown_) return;
    mouseDown_ = true;
    deliver(kMouseTouchId, TouchPhase::Began, event->position());
}

void HostWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Movement without a held button is hovering, which has no counterpart among touches.
    if (event->source() != Qt::MouseEventNotSynthesized || !mouseDown_) return;
    deliver(kMouseTouchId, TouchPhase::Moved, event->position());
}

void HostWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton || !mouseDown_) return;
    mouseDown_ = false;
    deliver(kMouseTouchId, TouchPhase::Ended, event->position());
}

void HostWindow::touchEvent(QTouchEvent* event)
{
    // Qt makes mouse events from touches that nobody accepts.
    event->accept();
    for (const QEventPoint& point : event->points()) {
        // Qt's point 0 becomes touch 2, which keeps a finger apart from a mouse button held at the
        // same time.
        const auto id = kFirstTouchPointId + static_cast<std::uint64_t>(std::max(0, point.id()));
        switch (point.state()) {
            case QEventPoint::Pressed:
                deliver(id, TouchPhase::Began, point.position());
                break;
            case QEventPoint::Updated:
                deliver(id, TouchPhase::Moved, point.position());
                break;
            case QEventPoint::Released:
                deliver(id, event->type() == QEvent::TouchCancel ? TouchPhase::Cancelled : TouchPhase::Ended,
                        point.position());
                break;
            // Points that have not moved since the last event are not delivered.
            default:
                break;
        }
    }
    if (event->type() == QEvent::TouchCancel && event->points().isEmpty()) {
        deliver(kFirstTouchPointId, TouchPhase::Cancelled, {});
    }
}

QAccessibleInterface* HostWindow::accessibleRoot() const
{
    // Qt's query takes a non-const object, hence the cast in a const method.
    return QAccessible::queryAccessibleInterface(const_cast<HostWindow*>(this));
}

std::optional<KeyPress> HostWindow::keyPressFor(int qtKey, Qt::KeyboardModifiers modifiers)
{
    KeyModifiers held = KeyModifiers::None;
    if (modifiers.testFlag(Qt::ShiftModifier)) held = held | KeyModifiers::Shift;
    if (modifiers.testFlag(Qt::ControlModifier)) held = held | KeyModifiers::Control;
    if (modifiers.testFlag(Qt::AltModifier)) held = held | KeyModifiers::Alt;
    std::optional<Key> key;
    switch (qtKey) {
        case Qt::Key_Left:
            key = Key::Left;
            break;
        case Qt::Key_Right:
            key = Key::Right;
            break;
        case Qt::Key_Up:
            key = Key::Up;
            break;
        case Qt::Key_Down:
            key = Key::Down;
            break;
        case Qt::Key_PageUp:
            key = Key::PageUp;
            break;
        case Qt::Key_PageDown:
            key = Key::PageDown;
            break;
        case Qt::Key_Space:
            key = Key::Space;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = Key::Return;
            break;
        case Qt::Key_Escape:
            key = Key::Escape;
            break;
        case Qt::Key_Tab:
            key = Key::Tab;
            break;
        // Shift+Tab arrives as its own key.
        case Qt::Key_Backtab:
            key = Key::Tab;
            held = held | KeyModifiers::Shift;
            break;
        case Qt::Key_F11:
            key = Key::F11;
            break;
        default:
            // Qt's codes for these keys equal their ASCII characters, so the cast is exact.
            // Letters arrive as capitals with or without Shift, which is reported in `held`.
            if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
                key = keyForCharacter(static_cast<char>(qtKey));
            }
            break;
    }
    if (!key) return std::nullopt;
    return KeyPress{*key, held};
}

bool HostWindow::handleKey(const KeyPress& press)
{
    attachKeyWindow();
    // An empty `onKey` counts as not handled.
    return onKey && onKey(press);
}

void HostWindow::keyPressEvent(QKeyEvent* event)
{
    // Holding F11 down must not make the screen flicker in and out.
    if (event->key() == Qt::Key_F11 && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const auto press = keyPressFor(event->key(), event->modifiers());
    if (press && handleKey(*press)) {
        event->accept();
        return;
    }
    QRasterWindow::keyPressEvent(event);
}

QImage HostWindow::renderScreenshot(platform::Window& window, double pixelRatio)
{
    QImage image = QtGraphicsContext::renderToImage(window, pixelRatio);
    // What the window shows over nothing: the device's screen is black behind the tree.
    QImage opaque(image.size(), QImage::Format_RGB32);
    // RGB32 has no alpha, so the translucent parts of the tree end up blended with black in the
    // saved picture.
    opaque.fill(Qt::black);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

bool HostWindow::writeScreenshot(const std::filesystem::path& path, double pixelRatio)
{
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        Console::print("Screenshot: there is no window to draw into " + path.string());
        return false;
    }
    const QImage image = renderScreenshot(*window, pixelRatio);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first, so a failure here leaves the file at `path`
    // untouched.
    if (!image.save(&buffer, "PNG")) {
        Console::print("Screenshot: could not encode " + path.string());
        return false;
    }
    std::string error;
    if (!writeFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                             &error)) {
        Console::print("Screenshot: could not write " + path.string() + " (" + error + ")");
        return false;
    }
    return true;
}

bool HostWindow::writeScreenshot(const std::filesystem::path& path) const
{
    // At least two pixels per point: a ratio of 1 gives 2, while 3 stays 3.
    return writeScreenshot(path, std::max(2.0, devicePixelRatio()));
}

}  // namespace platform
