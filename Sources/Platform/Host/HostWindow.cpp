#include "Platform/Host/HostWindow.h"

#include "Platform/Foundation/Bundle.h"

#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QAccessible>
#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Platform/Desktop/AlternateIconService.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Host/AccessibilityBridge.h"
#include "Platform/Host/DisplayFrameSource.h"
#include "Platform/Host/HostSurface.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

namespace platform {

namespace {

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
    AlternateIconService::shared().onIconChanged = nullptr;
    if (frameSource_ && FrameClock::main().source() == frameSource_) FrameClock::main().setSource(nullptr);
    accessibility_.reset();
    if (isWindowAlive(attached_)) attached_->onNeedsDisplay = nullptr;
    if (pendingLongPress_) MainQueue::main().cancel(pendingLongPress_);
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

void HostWindow::comeForward(const std::string& activationToken)
{
    const QString platform = QGuiApplication::platformName();
    // Qt's Wayland activation takes the token from there (and uses it up).
    if (platform == QLatin1String("wayland") && !activationToken.empty()) {
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    if (!isVisible()) show();
    if (windowStates().testFlag(Qt::WindowMinimized)) setWindowStates(windowStates() & ~Qt::WindowMinimized);
    raise();
    requestActivate();
    if (platform == QLatin1String("xcb")) askX11WindowManagerToActivate(activationToken);
}

void HostWindow::askX11WindowManagerToActivate(const std::string& startupId)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!screen || !atom) {
        std::free(atom);
        return;
    }
    // The startup id ends in "_TIME" and the server time of the user's action; a window
    // manager that prevents focus stealing compares it with the user's last action.
    std::uint32_t time = XCB_CURRENT_TIME;
    if (const auto stamp = startupId.rfind("_TIME"); stamp != std::string::npos) {
        time = static_cast<std::uint32_t>(std::strtoul(startupId.c_str() + stamp + 5, nullptr, 10));
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(winId());
    message.type = atom->atom;
    message.data.data32[0] = 1;  // from an application
    message.data.data32[1] = time;
    std::free(atom);
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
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
        if (isWindowAlive(attached_)) attached_->onNeedsDisplay = nullptr;
        attached_ = key;
        if (key) key->onNeedsDisplay = [this] { scheduleFrame(); };
        // Another tree shows: all of it is new on screen.
        framePending_ = true;
        update();
    }
    if (key) {
        const Rect screenBounds = Screen::main().bounds();
        if (key->frame() != screenBounds) key->setFrame(screenBounds);
    }
}

void HostWindow::scheduleFrame()
{
    // Changes made while a frame is painted (the layout pass) are in that frame already.
    if (painting_) return;
    framePending_ = true;
    // Asks for the frame (coalesced to the display's pace); what it repaints is found when
    // it comes (`markDamage`), after the layout pass.
    requestUpdate();
}

void HostWindow::markDamage()
{
    attachKeyWindow();
    platform::Window* window = shownWindow();
    // A raster window paints on an update request only where something is marked dirty.
    const QRegion damaged = window ? surface().takeDamage(*window) : QRegion();
    if (!damaged.isEmpty()) {
        update(damaged);
    } else if (window) {
        framePending_ = false;
    }
}

HostSurface HostWindow::surface() const
{
    return {size(), devicePixelRatio()};
}

QRectF HostWindow::deviceRect() const
{
    return surface().deviceRect();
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

void HostWindow::paintEvent(QPaintEvent* event)
{
    attachKeyWindow();
    painting_ = true;
    framePending_ = false;
    ++paintCount_;
    QRegion late;
    {
        QPainter painter(this);
        late = surface().paint(painter, shownWindow(), event->region());
    }
    painting_ = false;
    // Damage that came up outside this frame's region (the layout pass moved something
    // there) is the next frame's.
    if (!late.isEmpty()) {
        framePending_ = true;
        update(late);
    }
    accessibility_->frameDidPaint();
    if (paintCount_ == 1) QTimer::singleShot(0, this, [this] { showChosenIcon(); });
    if (onFramePainted) onFramePainted();
}

void HostWindow::driveFrameClock()
{
    if (!frameSource_) frameSource_ = std::make_shared<DisplayFrameSource>(*this);
    FrameClock::main().setSource(frameSource_);
}

bool HostWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        // The frame clock ticks first, so that what it moves is in the damage this same
        // request repaints.
        if (frameSource_) frameSource_->frameArrived();
        // The region a frame repaints is marked as it comes, so that it holds every change
        // made before it.
        markDamage();
    }
    // A new size shows everything at a new place.
    if (event->type() == QEvent::Resize) update();
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        handleFileDrag(static_cast<QDropEvent*>(event));
        return true;
    }
    const bool handled = QRasterWindow::event(event);
    if (event->type() == QEvent::Expose && frameSource_ && isExposed()) frameSource_->windowExposed();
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
    if (touchId != kMouseTouchId) watchForLongPress(touchId, phase, position);
    Touch touch;
    touch.id = touchId;
    touch.phase = phase;
    touch.locationInWindow = windowPoint(position);
    touch.timestamp = MainQueue::main().clock().monotonicMilliseconds();
    window->sendTouch(touch);
}

void HostWindow::handleFileDrag(QDropEvent* event)
{
    std::vector<std::filesystem::path> files;
    if (const QMimeData* data = event->mimeData()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
        }
    }
    if (files.empty()) {
        event->ignore();
        return;
    }
    if (event->type() != QEvent::Drop) {
        event->acceptProposedAction();
        return;
    }
    attachKeyWindow();
    platform::Window* window = shownWindow();
    bool taken = false;
    for (const auto& file : files) taken = (window && window->sendDrop(windowPoint(event->position()), file)) || taken;
    if (taken) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void HostWindow::watchForLongPress(std::uint64_t touchId, TouchPhase phase, QPointF position)
{
    if (phase == TouchPhase::Began) {
        if (pendingLongPress_) MainQueue::main().cancel(pendingLongPress_);
        longPressTouch_ = touchId;
        longPressStart_ = position;
        pendingLongPress_ = MainQueue::main().postAfter(kLongPressDelay, [this] {
            pendingLongPress_ = 0;
            platform::Window* window = shownWindow();
            if (!window) return;
            // The finger that stays is no tap: what it began is called off first.
            deliver(longPressTouch_, TouchPhase::Cancelled, longPressStart_);
            longPressTouch_ = 0;
            window->requestContextMenu(windowPoint(longPressStart_));
        });
        return;
    }
    if (touchId != longPressTouch_ || !pendingLongPress_) return;
    const QPointF moved = position - longPressStart_;
    if (phase != TouchPhase::Moved || std::hypot(moved.x(), moved.y()) > kLongPressSlop) {
        MainQueue::main().cancel(pendingLongPress_);
        pendingLongPress_ = 0;
        longPressTouch_ = 0;
    }
}

void HostWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->source() == Qt::MouseEventNotSynthesized && event->button() == Qt::RightButton && !mouseDown_) {
        attachKeyWindow();
        if (platform::Window* window = shownWindow()) window->requestContextMenu(windowPoint(event->position()));
        event->accept();
        return;
    }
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
    event->accept();
    for (const QEventPoint& point : event->points()) {
        const auto id = kFirstTouchPointId + static_cast<std::uint64_t>(std::max(0, point.id()));
        switch (point.state()) {
            // A window is its own scene: the scene position is the position in the window.
            case QEventPoint::Pressed:
                deliver(id, TouchPhase::Began, point.scenePosition());
                break;
            case QEventPoint::Updated:
                deliver(id, TouchPhase::Moved, point.scenePosition());
                break;
            case QEventPoint::Released:
                deliver(id, event->type() == QEvent::TouchCancel ? TouchPhase::Cancelled : TouchPhase::Ended,
                        point.scenePosition());
                break;
            default:
                break;
        }
    }
    if (event->type() == QEvent::TouchCancel && event->points().isEmpty()) {
        deliver(kFirstTouchPointId, TouchPhase::Cancelled, {});
    }
}

void HostWindow::wheelEvent(QWheelEvent* event)
{
    event->accept();
    attachKeyWindow();
    platform::Window* window = shownWindow();
    if (!window) return;
    // Qt's deltas are positive towards the content's start; the tree's towards its end.
    Point delta;
    if (const QPoint pixels = event->pixelDelta(); !pixels.isNull()) {
        const Point origin = windowPoint({0, 0});
        const Point moved = windowPoint(QPointF(pixels));
        delta = {origin.x - moved.x, origin.y - moved.y};
    } else {
        constexpr double kEighthsOfADegreePerNotch = 120;
        const QPoint angle = event->angleDelta();
        delta = {-angle.x() / kEighthsOfADegreePerNotch * kWheelNotchPoints,
                 -angle.y() / kEighthsOfADegreePerNotch * kWheelNotchPoints};
    }
    if (delta.x != 0 || delta.y != 0) window->sendWheel(windowPoint(event->position()), delta);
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
        // The back key of remotes and of some keyboards is Escape's way out.
        case Qt::Key_Escape:
        case Qt::Key_Back:
            key = Key::Escape;
            break;
        case Qt::Key_Tab:
            key = Key::Tab;
            break;
        case Qt::Key_F10:
            key = Key::F10;
            break;
        case Qt::Key_Delete:
            key = Key::Delete;
            break;
        case Qt::Key_Menu:
            key = Key::Menu;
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
