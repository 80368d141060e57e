#include "Platform/Host/HostWindow.h"

#include "Platform/Foundation/Bundle.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTouchEvent>
#include <algorithm>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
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

bool isWindowAlive(const Window* window) {
    const auto& all = Window::windows();
    return window && std::find(all.begin(), all.end(), window) != all.end();
}

}  // namespace

HostWindow::HostWindow() : onKey([](Key key) { return KeyCommand::perform(key); }) {
    setTitle(QString::fromStdString(Bundle::main().displayName()));
    const Size device = Screen::main().device().size;
    QSize size(static_cast<int>(device.width), static_cast<int>(device.height));
    if (const QScreen* display = screen()) {
        const double available = display->availableGeometry().height() * kInitialScreenShare;
        if (available > 0 && available < device.height) {
            const double factor = available / device.height;
            size = QSize(static_cast<int>(device.width * factor), static_cast<int>(device.height * factor));
        }
    }
    resize(size);
    // The icon chosen among the alternate icons, kept by the platform, shows from the start.
    auto& icons = AlternateIconService::shared();
    if (const auto picture = icons.currentIconPath()) setIcon(QIcon(QString::fromStdString(picture->string())));
    icons.onIconChanged = [this](const std::filesystem::path& picture) {
        setIcon(QIcon(QString::fromStdString(picture.string())));
    };
}

HostWindow::~HostWindow() {
    AlternateIconService::shared().onIconChanged = nullptr;
    if (isWindowAlive(attached_)) attached_->onNeedsDisplay = nullptr;
}

platform::Window* HostWindow::shownWindow() const {
    return isWindowAlive(attached_) ? attached_ : nullptr;
}

void HostWindow::attachKeyWindow() {
    platform::Window* key = platform::Window::keyWindow();
    if (key != attached_) {
        if (isWindowAlive(attached_)) attached_->onNeedsDisplay = nullptr;
        attached_ = key;
        if (key) key->onNeedsDisplay = [this] { scheduleFrame(); };
        scheduleFrame();
    }
    if (key) {
        const Rect screenBounds = Screen::main().bounds();
        if (key->frame() != screenBounds) key->setFrame(screenBounds);
    }
}

void HostWindow::scheduleFrame() {
    // Changes made while a frame is painted (the layout pass) are in that frame already.
    if (painting_) return;
    // A raster window paints on an update request only where something is marked dirty;
    // `update()` marks the window and asks for the frame (coalesced to the display's pace).
    update();
}

QRectF HostWindow::deviceRect() const {
    const Size device = Screen::main().device().size;
    const double scale = std::min(width() / device.width, height() / device.height);
    const double shownWidth = device.width * scale;
    const double shownHeight = device.height * scale;
    return {(width() - shownWidth) / 2, (height() - shownHeight) / 2, shownWidth, shownHeight};
}

Point HostWindow::windowPoint(QPointF position) const {
    const QRectF shown = deviceRect();
    const Size device = Screen::main().device().size;
    if (shown.width() <= 0 || shown.height() <= 0) return {};
    return {(position.x() - shown.x()) * device.width / shown.width(),
            (position.y() - shown.y()) * device.height / shown.height()};
}

void HostWindow::paintEvent(QPaintEvent*) {
    attachKeyWindow();
    painting_ = true;
    ++paintCount_;
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), height()), kLetterboxColor);
    if (platform::Window* window = shownWindow()) {
        window->layoutIfNeeded();
        const QRectF shown = deviceRect();
        const double scale = shown.width() / Screen::main().device().size.width;
        painter.save();
        painter.setClipRect(shown);
        painter.fillRect(shown, Qt::black);
        painter.translate(shown.topLeft());
        painter.scale(scale, scale);
        QtGraphicsContext context(painter);
        Renderer::renderWindow(*window, context);
        painter.restore();
    }
    painting_ = false;
}

bool HostWindow::event(QEvent* event) {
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
    return handled;
}

void HostWindow::updateLifeCycle() {
    Application& application = Application::shared();
    const bool minimised = windowStates().testFlag(Qt::WindowMinimized);
    const bool shown = isVisible() && isExposed() && !minimised;
    if (shown && isActive()) {
        application.becomeActive();
    } else if (!shown && application.state() == ApplicationState::Active) {
        if (mouseDown_) {
            mouseDown_ = false;
            deliver(kMouseTouchId, TouchPhase::Cancelled, {});
        }
        application.enterBackground();
    }
}

void HostWindow::deliver(std::uint64_t touchId, TouchPhase phase, QPointF position) {
    attachKeyWindow();
    platform::Window* window = shownWindow();
    if (!window) return;
    Touch touch;
    touch.id = touchId;
    touch.phase = phase;
    touch.locationInWindow = windowPoint(position);
    touch.timestamp = MainQueue::main().clock().monotonicMilliseconds();
    window->sendTouch(touch);
}

void HostWindow::mousePressEvent(QMouseEvent* event) {
    // Mouse events that Qt made from touches are already delivered as touches.
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton) return;
    if (mouseDown_) return;
    mouseDown_ = true;
    deliver(kMouseTouchId, TouchPhase::Began, event->position());
}

void HostWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized || !mouseDown_) return;
    deliver(kMouseTouchId, TouchPhase::Moved, event->position());
}

void HostWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton || !mouseDown_)
        return;
    mouseDown_ = false;
    deliver(kMouseTouchId, TouchPhase::Ended, event->position());
}

void HostWindow::touchEvent(QTouchEvent* event) {
    event->accept();
    for (const QEventPoint& point : event->points()) {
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
            default:
                break;
        }
    }
    if (event->type() == QEvent::TouchCancel && event->points().isEmpty()) {
        deliver(kFirstTouchPointId, TouchPhase::Cancelled, {});
    }
}

void HostWindow::keyPressEvent(QKeyEvent* event) {
    std::optional<Key> key;
    switch (event->key()) {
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
        default:
            break;
    }
    if (key && onKey && onKey(*key)) {
        event->accept();
        return;
    }
    QRasterWindow::keyPressEvent(event);
}

QImage HostWindow::renderScreenshot(platform::Window& window, double pixelRatio) {
    QImage image = QtGraphicsContext::renderToImage(window, pixelRatio);
    // What the window shows over nothing: the device's screen is black behind the tree.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

bool HostWindow::writeScreenshot(const std::filesystem::path& path, double pixelRatio) {
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        Console::print("Screenshot: there is no window to draw into " + path.string());
        return false;
    }
    const QImage image = renderScreenshot(*window, pixelRatio);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        Console::print("Screenshot: could not encode " + path.string());
        return false;
    }
    std::string error;
    if (!writeFileAtomically(
            path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &error)) {
        Console::print("Screenshot: could not write " + path.string() + " (" + error + ")");
        return false;
    }
    return true;
}

bool HostWindow::writeScreenshot(const std::filesystem::path& path) const {
    return writeScreenshot(path, std::max(2.0, devicePixelRatio()));
}

}  // namespace platform
