/*
 * Answers Qt's accessibility queries for the host window by reading the bridge's current tree when
 * asked, so no element is stored here. Queries about children, focus and name first go through
 * `bridge()`, which turns a destroyed window into null; they then answer with null, zero or an
 * empty string. Geometry and state come straight from the Qt window instead.
 */
#include "Platform/Host/AccessibleHostWindow.h"

#include <QGuiApplication>

#include "Platform/Host/AccessibilityBridge.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/View.h"

namespace platform {

AccessibleHostWindow::AccessibleHostWindow(HostWindow& host) : window_(&host), host_(&host) {}

AccessibilityBridge* AccessibleHostWindow::bridge() const
{
    // `host_` is a plain pointer that would dangle after the window's destruction, so the QPointer
    // to the same object is tested before it is followed.
    return window_ ? host_->accessibilityBridge() : nullptr;
}

bool AccessibleHostWindow::isValid() const
{
    return bridge() != nullptr;
}

QObject* AccessibleHostWindow::object() const
{
    return window_.data();
}

QWindow* AccessibleHostWindow::window() const
{
    return window_.data();
}

QAccessibleInterface* AccessibleHostWindow::childAt(int x, int y) const
{
    AccessibilityBridge* shown = bridge();
    if (!shown) return nullptr;
    for (const auto& child : shown->tree().children) {
        // Frames are compared in global screen pixels, as Qt passes them. Where children overlap,
        // the first one in tree order wins.
        if (shown->screenRect(child.frame).contains(x, y)) return shown->interfaceFor(child);
    }
    return nullptr;
}

QAccessibleInterface* AccessibleHostWindow::parent() const
{
    return QAccessible::queryAccessibleInterface(qApp);
}

QAccessibleInterface* AccessibleHostWindow::child(int index) const
{
    AccessibilityBridge* shown = bridge();
    if (!shown) return nullptr;
    const auto& children = shown->tree().children;
    // The negative test must come before the cast, which would turn -1 into a huge unsigned index.
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return shown->interfaceFor(children[static_cast<std::size_t>(index)]);
}

QAccessibleInterface* AccessibleHostWindow::focusChild() const
{
    AccessibilityBridge* shown = bridge();
    View* focused = AccessibilityTree::focusedView();
    if (!shown || !focused) return nullptr;
    const AccessibilityElement* element = shown->element(focused);
    return element ? shown->interfaceFor(*element) : nullptr;
}

int AccessibleHostWindow::childCount() const
{
    AccessibilityBridge* shown = bridge();
    return shown ? static_cast<int>(shown->tree().children.size()) : 0;
}

int AccessibleHostWindow::indexOfChild(const QAccessibleInterface* child) const
{
    for (int index = 0; index < childCount(); ++index) {
        // Comparing pointers works because the bridge keeps one interface per element view.
        if (this->child(index) == child) return index;
    }
    return -1;
}

QString AccessibleHostWindow::text(QAccessible::Text type) const
{
    AccessibilityBridge* shown = bridge();
    if (!shown || type != QAccessible::Name) return {};
    return QString::fromStdString(shown->tree().name);
}

QRect AccessibleHostWindow::rect() const
{
    if (!window_) return {};
    // Mapping the window's own origin leaves the desktop's title bar and borders out of the
    // rectangle.
    return QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size());
}

QAccessible::State AccessibleHostWindow::state() const
{
    QAccessible::State state;
    // A destroyed window reports itself as invisible, not as a default state.
    if (!window_ || !window_->isVisible()) state.invisible = true;
    if (window_ && window_->isActive()) state.active = true;
    return state;
}

}  // namespace platform
