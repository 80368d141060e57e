#pragma once

#include <QAccessibleInterface>
#include <memory>

namespace platform {

class AccessibilityBridge;
class View;

// The interface assistive tools see for one element of the accessibility tree: its
// view's role, name, states and place, with the elements it holds as children, and the
// element's action (press or toggle) as Qt's action interface, which AT-SPI's Action
// calls: the action is taken on the next turn of the main queue, as a tap at the view's
// centre (AccessibilityTree::performAction). It
// answers from the bridge's current tree, so it follows the view's changes; it is
// invalid while its view is not in the tree and once the view is gone. Registered with
// Qt's cache, which owns it; the bridge deletes it when the view goes.
class AccessibleViewElement final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleViewElement(AccessibilityBridge& bridge, std::weak_ptr<View> view);

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;

    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

    [[nodiscard]] View* view() const { return view_.lock().get(); }

private:
    AccessibilityBridge& bridge_;
    std::weak_ptr<View> view_;
};

}  // namespace platform
