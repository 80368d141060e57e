#include "Platform/Host/AccessibleViewElement.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Host/AccessibilityBridge.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/View.h"

namespace platform {

AccessibleViewElement::AccessibleViewElement(AccessibilityBridge& bridge, std::weak_ptr<View> view)
    : bridge_(bridge), view_(std::move(view))
{
}

bool AccessibleViewElement::isValid() const
{
    const auto shown = view_.lock();
    // The locked pointer keeps the view alive during the lookup. A living view that has left the
    // tree is still invalid.
    return shown && bridge_.element(shown.get()) != nullptr;
}

QWindow* AccessibleViewElement::window() const
{
    return &bridge_.host();
}

QAccessibleInterface* AccessibleViewElement::childAt(int x, int y) const
{
    const AccessibilityElement* element = bridge_.element(view());
    if (!element) return nullptr;
    for (const auto& child : element->children) {
        // Only direct children are tested, in tree order, so a point in a grandchild answers with
        // the child around it.
        if (bridge_.screenRect(child.frame).contains(x, y)) return bridge_.interfaceFor(child);
    }
    return nullptr;
}

QAccessibleInterface* AccessibleViewElement::parent() const
{
    const AccessibilityElement* holder = bridge_.parentOf(view());
    // An element that no other element holds is a top one, and its parent is the window's frame.
    if (!holder) return bridge_.windowInterface();
    return bridge_.interfaceFor(*holder);
}

QAccessibleInterface* AccessibleViewElement::child(int index) const
{
    const AccessibilityElement* element = bridge_.element(view());
    if (!element || index < 0 || static_cast<std::size_t>(index) >= element->children.size()) return nullptr;
    return bridge_.interfaceFor(element->children[static_cast<std::size_t>(index)]);
}

int AccessibleViewElement::childCount() const
{
    const AccessibilityElement* element = bridge_.element(view());
    return element ? static_cast<int>(element->children.size()) : 0;
}

int AccessibleViewElement::indexOfChild(const QAccessibleInterface* child) const
{
    const AccessibilityElement* element = bridge_.element(view());
    // The cast gives null for a null pointer or another kind of interface, such as the window's,
    // and the answer is then -1.
    const auto* other = dynamic_cast<const AccessibleViewElement*>(child);
    if (!element || !other) return -1;
    const View* wanted = other->view();
    for (std::size_t index = 0; index < element->children.size(); ++index) {
        // Views are compared, so the search makes no interfaces for the siblings it passes.
        if (element->children[index].view == wanted) return static_cast<int>(index);
    }
    return -1;
}

QString AccessibleViewElement::text(QAccessible::Text type) const
{
    const AccessibilityElement* element = bridge_.element(view());
    if (!element || type != QAccessible::Name) return {};
    return QString::fromStdString(element->name);
}

QRect AccessibleViewElement::rect() const
{
    const AccessibilityElement* element = bridge_.element(view());
    return element ? bridge_.screenRect(element->frame) : QRect();
}

QAccessible::Role AccessibleViewElement::role() const
{
    const AccessibilityElement* element = bridge_.element(view());
    return element ? AccessibilityBridge::qtRole(element->role) : QAccessible::NoRole;
}

QAccessible::State AccessibleViewElement::state() const
{
    const AccessibilityElement* element = bridge_.element(view());
    if (!element) {
        // Without an element there are no traits to translate, so a state with just the invisible
        // flag is reported.
        QAccessible::State gone;
        gone.invisible = true;
        return gone;
    }
    return AccessibilityBridge::qtState(*element);
}

void* AccessibleViewElement::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList AccessibleViewElement::actionNames() const
{
    const AccessibilityElement* element = bridge_.element(view());
    switch (element ? element->action() : AccessibilityElement::Action::None) {
        case AccessibilityElement::Action::Press:
            return {pressAction()};
        case AccessibilityElement::Action::Toggle:
            return {toggleAction()};
        case AccessibilityElement::Action::None:
            break;
    }
    return {};
}

void AccessibleViewElement::doAction(const QString& actionName)
{
    if (!actionNames().contains(actionName)) return;
    // Tools call in from their own message handling; the tap runs as the main queue's own work.
    MainQueue::main().post([weak = view_] {
        if (const auto target = weak.lock()) AccessibilityTree::performAction(*target);
    });
}

}  // namespace platform
