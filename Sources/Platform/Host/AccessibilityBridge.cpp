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

// Answering null for other objects lets Qt go on to other factories.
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
    // The listener looks the bridge up on each call instead of capturing `this`, so it reaches
    // whichever bridge was constructed last.
    AccessibilityTree::setFocusListener([](View* view) {
        if (AccessibilityBridge* bridge = listeningBridge()) bridge->focusMoved(view);
    });
}

AccessibilityBridge::~AccessibilityBridge()
{
    // An older bridge must not silence a newer one that has taken over the slot.
    if (listeningBridge() == this) {
        listeningBridge() = nullptr;
        AccessibilityTree::setFocusListener(nullptr);
    }
    for (const auto& [view, registered] : registered_) QAccessible::deleteAccessibleInterface(registered.id);
}

void AccessibilityBridge::installFactory()
{
    // The static initialiser runs once per process, so further bridges do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(hostWindowFactory);
        return true;
    }();
    (void)installed;
}

bool AccessibilityBridge::isListening()
{
    // A test sink counts as a listener, so events are produced without any assistive tool running.
    return testSink() || QAccessible::isActive();
}

void AccessibilityBridge::setListenerForTesting(std::function<void(QAccessibleEvent&)> sink)
{
    testSink() = std::move(sink);
}

void AccessibilityBridge::tell(QAccessibleEvent& event)
{
    // The sink replaces Qt as the receiver; an event never goes to both.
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
    if (compare) {
        previousTree_ = std::move(tree_);
        previousElements_ = std::move(elements_);
        previousParents_ = std::move(parents_);
    }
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
    if (compare) notifyChanges(before);
    previousTree_ = AccessibilityElement{};
    previousElements_.clear();
    previousParents_.clear();
    forgetGoneViews();
}

void AccessibilityBridge::index(const AccessibilityElement& element, const AccessibilityElement* parent)
{
    elements_[element.view] = &element;
    if (parent) parents_[element.view] = parent;
    for (const auto& child : element.children) index(child, &element);
}

// Runs at the end of each rebuild, so an interface can outlast its view until then.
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
    if (const auto found = elements_.find(view); found != elements_.end()) return found->second;
    if (!tellingDepartures_) return nullptr;
    const auto departing = previousElements_.find(view);
    return departing == previousElements_.end() ? nullptr : departing->second;
}

const AccessibilityElement* AccessibilityBridge::parentOf(const View* view)
{
    if (!view) return nullptr;
    if (stale_) rebuild();
    if (tellingDepartures_ && !elements_.contains(view)) {
        const auto departing = previousParents_.find(view);
        return departing == previousParents_.end() ? nullptr : departing->second;
    }
    const auto found = parents_.find(view);
    return found == parents_.end() ? nullptr : found->second;
}

QAccessibleInterface* AccessibilityBridge::interfaceFor(const AccessibilityElement& element)
{
    // The root frame is the host window, which already has an interface through the factory;
    // registering another would present it twice.
    if (element.role == AccessibilityRole::Frame && element.view == platform::Window::keyWindow())
        return windowInterface();
    const auto found = registered_.find(element.view);
    if (found != registered_.end()) {
        // The map key is a bare address, so the weak handle decides whether the same view still
        // lives there; an expired handle locks to null.
        const auto shown = found->second.view.lock();
        if (shown.get() == element.view) return QAccessible::accessibleInterface(found->second.id);
        // The address belongs to a new view now; the old view's interface goes.
        QAccessible::deleteAccessibleInterface(found->second.id);
        registered_.erase(found);
    }
    auto* made = new AccessibleViewElement(*this, element.handle);
    // Registration hands the interface to Qt, so it is released by id through
    // `deleteAccessibleInterface` and not with `delete`.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
    registered_[element.view] = {element.handle, id};
    return made;
}

QAccessibleInterface* AccessibilityBridge::windowInterface() const
{
    return QAccessible::queryAccessibleInterface(&host_);
}

// Maps a frame in device points to global pixels. With the device 390 wide and shown 780 wide at
// (5, 0), the scale is 2, and a frame at (10, 20) of size 100 x 44 lands at (25, 40) in the host
// with size 200 x 88. The width sets the scale for both axes, so the shown area must keep the
// device's proportions. Adding 0.5 rounds the size to the nearest integer.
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
        case AccessibilityRole::Menu:
            return QAccessible::PopupMenu;
        case AccessibilityRole::MenuItem:
            return QAccessible::MenuItem;
    }
    return QAccessible::NoRole;
}

QAccessible::State AccessibilityBridge::qtState(const AccessibilityElement& element)
{
    QAccessible::State state;
    // One trait serves two Qt states: checked for a toggle button, selected for a page tab. Other
    // roles report neither.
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
        notifyArrivalsAndDepartures(before, after);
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

// Told element by element, not as one reorder of the frame: Qt 6.4's AT-SPI bridge turns
// a reorder into "children-changed" signals whose child is a plain string where AT-SPI
// wants a variant, and libatspi drops them all. Created and destroyed events go out
// right. Only the highest element of a subtree that came or went is told; a view that
// stays but moves goes once and comes once.
void AccessibilityBridge::notifyArrivalsAndDepartures(const std::vector<Snapshot>& before,
                                                      const std::vector<Snapshot>& after)
{
    std::unordered_map<const View*, const View*> parentBefore;
    std::unordered_map<const View*, const View*> parentAfter;
    for (const Snapshot& shot : before) parentBefore.emplace(shot.view, shot.parent);
    for (const Snapshot& shot : after) parentAfter.emplace(shot.view, shot.parent);
    // Whether `shot` is not where it was (`to`: the other tree's parents), while its
    // parent is: the highest element of what came or went.
    using Parents = std::unordered_map<const View*, const View*>;
    const auto moved = [](const Parents& to, const View* view, const View* parent) {
        const auto found = to.find(view);
        return found == to.end() || found->second != parent;
    };
    const auto highest = [&](const Parents& from, const Parents& to, const Snapshot& shot) {
        return moved(to, shot.view, shot.parent) && (!shot.parent || !moved(to, shot.parent, from.at(shot.parent)));
    };

    // Departures first, while what left still answers as it was.
    tellingDepartures_ = true;
    for (const Snapshot& was : before) {
        if (!highest(parentBefore, parentAfter, was)) continue;
        const auto known = registered_.find(was.view);
        if (known == registered_.end() || known->second.view.expired()) continue;  // never seen, or gone
        const auto departing = previousElements_.find(was.view);
        if (departing == previousElements_.end()) continue;
        QAccessibleEvent destroyed(interfaceFor(*departing->second), QAccessible::ObjectDestroyed);
        tell(destroyed);
    }
    tellingDepartures_ = false;
    for (const Snapshot& now : after) {
        if (!highest(parentAfter, parentBefore, now)) continue;
        if (const AccessibilityElement* element = elements_[now.view]) {
            QAccessibleEvent created(interfaceFor(*element), QAccessible::ObjectCreated);
            tell(created);
        }
    }
}

void AccessibilityBridge::focusMoved(View* view)
{
    // Set first so that the lookup below rebuilds and can find a view that appeared after the last
    // frame.
    stale_ = true;
    if (!isListening() || !view) return;
    const AccessibilityElement* focused = element(view);
    // A view without an element of its own, the window included, sends no focus event.
    if (!focused) return;
    QAccessibleEvent event(interfaceFor(*focused), QAccessible::Focus);
    tell(event);
}

}  // namespace platform
