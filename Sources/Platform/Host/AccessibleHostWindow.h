#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace platform {

class AccessibilityBridge;
class HostWindow;

// The interface assistive tools see for the host window: a frame named after the
// application whose children are the top elements of the accessibility tree. Made by
// the factory that AccessibilityBridge installs; Qt's cache owns it and drops it with
// the window.
class AccessibleHostWindow final : public QAccessibleInterface {
public:
    explicit AccessibleHostWindow(HostWindow& host);

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override;
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Window; }
    [[nodiscard]] QAccessible::State state() const override;

private:
    [[nodiscard]] AccessibilityBridge* bridge() const;

    QPointer<QWindow> window_;
    HostWindow* host_;
};

}  // namespace platform
