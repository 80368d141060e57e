#pragma once

#include <QAccessible>
#include <QRect>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/UI/Core/AccessibilityElement.h"

class QAccessibleInterface;

namespace platform {

class HostWindow;
class View;

// Shows the platform's view tree to the desktop's assistive tools (AT-SPI on Linux)
// through Qt's accessibility interfaces: the host window is a frame whose descendants
// are the elements of `AccessibilityTree`, one QAccessibleInterface per element view,
// kept for as long as the view exists so that tools can hold on to it.
//
// While no assistive tool listens (`QAccessible::isActive()` false) the bridge does no
// work beyond noting that a frame was drawn. While one listens, after each frame it
// builds the tree again and tells the tools what changed (elements that came and went,
// names, states), and each move of the accessibility focus (a control focused by the
// keyboard, a card coming on top) becomes a focus event, which screen readers read.
// Owned by its HostWindow. Main thread only.
class AccessibilityBridge {
public:
    explicit AccessibilityBridge(HostWindow& host);
    ~AccessibilityBridge();
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

    // Installs, once per process, the factory that gives each HostWindow its interface.
    static void installFactory();

    // Whether an assistive tool listens: QAccessible::isActive(), or the test hook below.
    [[nodiscard]] static bool isListening();
    // Test hook: while set, the bridge works as if a tool listened and hands every event
    // to `sink` instead of Qt (the off-screen platform has no accessibility of its own,
    // so Qt would drop them). Nothing restores the default.
    static void setListenerForTesting(std::function<void(QAccessibleEvent&)> sink);

    // A frame was drawn: the tree may have changed.
    void frameDidPaint();

    [[nodiscard]] HostWindow& host() const { return host_; }
    // The tree as the tools see it now (built again if a frame was drawn since).
    [[nodiscard]] const AccessibilityElement& tree();
    // The element of `view` in the current tree, and the element holding it.
    [[nodiscard]] const AccessibilityElement* element(const View* view);
    [[nodiscard]] const AccessibilityElement* parentOf(const View* view);

    // The interface of an element (the window's for the root), made on first use.
    [[nodiscard]] QAccessibleInterface* interfaceFor(const AccessibilityElement& element);
    [[nodiscard]] QAccessibleInterface* windowInterface() const;
    // An element's frame in global screen pixels.
    [[nodiscard]] QRect screenRect(const Rect& frameInWindow) const;

    // How an element's role and traits read to Qt.
    [[nodiscard]] static QAccessible::Role qtRole(AccessibilityRole role);
    [[nodiscard]] static QAccessible::State qtState(const AccessibilityElement& element);

private:
    struct Registered {
        std::weak_ptr<View> view;
        QAccessible::Id id = 0;
    };
    struct Snapshot {
        const View* view = nullptr;
        const View* parent = nullptr;
        AccessibilityRole role = AccessibilityRole::None;
        std::string name;
        AccessibilityTraits traits = AccessibilityTraits::None;
    };

    void rebuild();
    void index(const AccessibilityElement& element, const AccessibilityElement* parent);
    void forgetGoneViews();
    void notifyChanges(const std::vector<Snapshot>& before);
    void notifyArrivalsAndDepartures(const std::vector<Snapshot>& before, const std::vector<Snapshot>& after);
    void focusMoved(View* view);
    static void tell(QAccessibleEvent& event);
    [[nodiscard]] std::vector<Snapshot> snapshot() const;

    HostWindow& host_;
    AccessibilityElement tree_;
    bool stale_ = true;
    bool builtWhileListening_ = false;
    std::unordered_map<const View*, const AccessibilityElement*> elements_;
    std::unordered_map<const View*, const AccessibilityElement*> parents_;
    // The tree the tools saw before the last rebuild, while its departures are told: an
    // element that leaves still answers as it was, so that Qt can say where it was.
    AccessibilityElement previousTree_;
    std::unordered_map<const View*, const AccessibilityElement*> previousElements_;
    std::unordered_map<const View*, const AccessibilityElement*> previousParents_;
    bool tellingDepartures_ = false;
    std::unordered_map<const View*, Registered> registered_;
};

}  // namespace platform
