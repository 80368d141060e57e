#include "Platform/Host/AccessibilityBridge.h"

#include <QAccessibleInterface>
#include <algorithm>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Host/AccessibleHostWindow.h"
#include "Platform/Host/AccessibleViewElement.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {

AccessibilityBridge*& listeningBridge()
{
    static AccessibilityBridge* bridge = nullptr;
    return bridge;
}

std::function<void(QAccessibleEvent&)>& testSink()
{
    static std::function<void(QAccessibleEvent&)> sink;
    return sink;
}

QAccessibleInterface* hostWindowFactory(const QString&, QObject* object)
{
    if (auto* host = dynamic_cast<HostWindow*>(object)) return new AccessibleHostWindow(*host);
    return nullptr;
}

}  // namespace

AccessibilityBridge::AccessibilityBridge(HostWindow& host) : host_(host)
{
    installFactory();
    listeningBridge() = this;
    AccessibilityTree::setFocusListener([](View* view) {
        if (AccessibilityBridge* bridge = listeningBridge()) bridge->focusMoved(view);
    });
}

AccessibilityBridge::~AccessibilityBridge()
{
    if (listeningBridge() == this) {
        listeningBridge() = nullptr;
        AccessibilityTree::setFocusListener(nullptr);
    }
    for (const auto& [view, registered] : registered_) QAccessible::deleteAccessibleInterface(registered.id);
}

void AccessibilityBridge::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(hostWindowFactory);
        return true;
    }();
    (void)installed;
}

bool AccessibilityBridge::isListening()
{
    return testSink() || QAccessible::isActive();
}

void AccessibilityBridge::setListenerForTesting(std::function<void(QAccessibleEvent&)> sink)
{
    testSink() = std::move(sink);
}

void AccessibilityBridge::tell(QAccessibleEvent& event)
{
    if (const auto& sink = testSink()) {
        sink(event);
    } else {
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibilityBridge::frameDidPaint()
{
    stale_ = true;
    if (isListening()) rebuild();
}

const AccessibilityElement& AccessibilityBridge::tree()
{
    if (stale_) rebuild();
    return tree_;
}

void AccessibilityBridge::rebuild()
{
    // Whatever asks for the tree first after a change (a frame, a focus move, a tool's
    // question) tells the tools what changed since the tree they last saw, so no change
    // goes untold; a tool that has just begun to listen reads the tree as it is.
    const bool listening = isListening();
    const bool compare = listening && builtWhileListening_;
    builtWhileListening_ = listening;
    std::vector<Snapshot> before;
    if (compare) before = snapshot();
    stale_ = false;
    elements_.clear();
    parents_.clear();
    const std::string name = Bundle::main().displayName();
    if (platform::Window* window = platform::Window::keyWindow()) {
        window->layoutIfNeeded();
        tree_ = AccessibilityTree::build(*window, name);
    } else {
        tree_ = AccessibilityElement{};
        tree_.role = AccessibilityRole::Frame;
        tree_.name = name;
    }
    for (const auto& child : tree_.children) index(child, nullptr);
    forgetGoneViews();
    if (compare) notifyChanges(before);
}

void AccessibilityBridge::index(const AccessibilityElement& element, const AccessibilityElement* parent)
{
    elements_[element.view] = &element;
    if (parent) parents_[element.view] = parent;
    for (const auto& child : element.children) index(child, &element);
}

void AccessibilityBridge::forgetGoneViews()
{
    for (auto entry = registered_.begin(); entry != registered_.end();) {
        if (entry->second.view.expired()) {
            QAccessible::deleteAccessibleInterface(entry->second.id);
            entry = registered_.erase(entry);
        } else {
            ++entry;
        }
    }
}

const AccessibilityElement* AccessibilityBridge::element(const View* view)
{
    if (!view) return nullptr;
    if (stale_) rebuild();
    const auto found = elements_.find(view);
    return found == elements_.end() ? nullptr : found->second;
}

const AccessibilityElement* AccessibilityBridge::parentOf(const View* view)
{
    if (!view) return nullptr;
    if (stale_) rebuild();
    const auto found = parents_.find(view);
    return found == parents_.end() ? nullptr : found->second;
}

QAccessibleInterface* AccessibilityBridge::interfaceFor(const AccessibilityElement& element)
{
    if (element.role == AccessibilityRole::Frame && element.view == platform::Window::keyWindow())
        return windowInterface();
    const auto found = registered_.find(element.view);
    if (found != registered_.end()) {
        const auto shown = found->second.view.lock();
        if (shown.get() == element.view) return QAccessible::accessibleInterface(found->second.id);
        // The address belongs to a new view now; the old view's interface goes.
        QAccessible::deleteAccessibleInterface(found->second.id);
        registered_.erase(found);
    }
    auto* made = new AccessibleViewElement(*this, element.handle);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
    registered_[element.view] = {element.handle, id};
    return made;
}

QAccessibleInterface* AccessibilityBridge::windowInterface() const
{
    return QAccessible::queryAccessibleInterface(&host_);
}

QRect AccessibilityBridge::screenRect(const Rect& frame) const
{
    const QRectF shown = host_.deviceRect();
    const double scale = shown.width() / Screen::main().device().size.width;
    const QPointF topLeft(shown.x() + frame.x() * scale, shown.y() + frame.y() * scale);
    const QPoint global = host_.mapToGlobal(topLeft.toPoint());
    return {global.x(), global.y(), static_cast<int>(frame.width() * scale + 0.5),
            static_cast<int>(frame.height() * scale + 0.5)};
}

QAccessible::Role AccessibilityBridge::qtRole(AccessibilityRole role)
{
    switch (role) {
        case AccessibilityRole::None:
            return QAccessible::Grouping;
        case AccessibilityRole::Frame:
            return QAccessible::Window;
        case AccessibilityRole::Dialog:
            return QAccessible::Dialog;
        case AccessibilityRole::PageTabList:
            return QAccessible::PageTabList;
        case AccessibilityRole::Label:
            return QAccessible::StaticText;
        case AccessibilityRole::Image:
            return QAccessible::Graphic;
        case AccessibilityRole::Button:
            return QAccessible::Button;
        case AccessibilityRole::ToggleButton:
            return QAccessible::CheckBox;
        case AccessibilityRole::PageTab:
            return QAccessible::PageTab;
    }
    return QAccessible::NoRole;
}

QAccessible::State AccessibilityBridge::qtState(const AccessibilityElement& element)
{
    QAccessible::State state;
    const bool checked = hasTrait(element.traits, AccessibilityTraits::Checked);
    state.disabled = !element.isEnabled();
    state.focusable = element.isFocusable();
    state.focused = element.focused;
    state.modal = hasTrait(element.traits, AccessibilityTraits::Modal);
    state.defaultButton = hasTrait(element.traits, AccessibilityTraits::Default);
    if (element.role == AccessibilityRole::ToggleButton) {
        state.checkable = true;
        state.checked = checked;
    }
    if (element.role == AccessibilityRole::PageTab) {
        state.selectable = true;
        state.selected = checked;
    }
    return state;
}

std::vector<AccessibilityBridge::Snapshot> AccessibilityBridge::snapshot() const
{
    std::vector<Snapshot> shots;
    const auto visit = [&](const auto& self, const AccessibilityElement& element, const View* parent) -> void {
        shots.push_back({element.view, parent, element.role, element.name, element.traits});
        for (const auto& child : element.children) self(self, child, element.view);
    };
    for (const auto& child : tree_.children) visit(visit, child, nullptr);
    return shots;
}

void AccessibilityBridge::notifyChanges(const std::vector<Snapshot>& before)
{
    const std::vector<Snapshot> after = snapshot();
    const auto sameShape = [](const Snapshot& a, const Snapshot& b) {
        return a.view == b.view && a.parent == b.parent && a.role == b.role;
    };
    if (!std::equal(before.begin(), before.end(), after.begin(), after.end(), sameShape)) {
        QAccessibleEvent reordered(windowInterface(), QAccessible::ObjectReorder);
        tell(reordered);
    }
    // A view that stays, possibly elsewhere, with new content (a reused cell) is told
    // apart: tools keep what they read of it.
    std::unordered_map<const View*, const Snapshot*> earlier;
    for (const Snapshot& shot : before) earlier.emplace(shot.view, &shot);
    for (const Snapshot& now : after) {
        const auto found = earlier.find(now.view);
        if (found == earlier.end() || found->second->role != now.role) continue;
        const Snapshot& was = *found->second;
        const AccessibilityElement* element = elements_[now.view];
        if (!element) continue;
        if (now.name != was.name) {
            QAccessibleEvent named(interfaceFor(*element), QAccessible::NameChanged);
            tell(named);
        }
        // Focus moves are told as focus events (focusMoved).
        if (now.traits != was.traits) {
            QAccessible::State changed;
            changed.checked = true;
            changed.selected = true;
            changed.disabled = true;
            QAccessibleStateChangeEvent states(interfaceFor(*element), changed);
            tell(states);
        }
    }
}

void AccessibilityBridge::focusMoved(View* view)
{
    stale_ = true;
    if (!isListening() || !view) return;
    const AccessibilityElement* focused = element(view);
    if (!focused) return;
    QAccessibleEvent event(interfaceFor(*focused), QAccessible::Focus);
    tell(event);
}

}  // namespace platform
