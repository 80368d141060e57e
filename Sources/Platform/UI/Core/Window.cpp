#include "Platform/UI/Core/Window.h"

#include <algorithm>

#include "Platform/Foundation/Contract.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/ConstraintLayoutEngine.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/TouchDispatcher.h"

namespace platform {

namespace {
std::vector<Window*>& allWindows()
{
    static std::vector<Window*> windows;
    return windows;
}
Window*& keyWindowSlot()
{
    static Window* key = nullptr;
    return key;
}
std::vector<Window::TouchHold>& touchHolds()
{
    static std::vector<Window::TouchHold> holds;
    return holds;
}

void layoutSubtree(View& view)
{
    if (view.needsLayout()) {
        view.markLaidOut();
        view.layoutSubviews();
    }
    for (const auto& child : std::vector<std::shared_ptr<View>>(view.subviews())) layoutSubtree(*child);
}
}  // namespace

Window::Window()
    : touchDispatcher_(std::make_unique<TouchDispatcher>(*this)),
      layoutEngine_(std::make_unique<ConstraintLayoutEngine>())
{
    allWindows().push_back(this);
}

Window::~Window()
{
    touchDispatcher_.reset();
    onNeedsDisplay = nullptr;
    root_.reset();
    std::erase(allWindows(), this);
    if (keyWindowSlot() == this) keyWindowSlot() = nullptr;
}

void Window::makeKeyAndVisible()
{
    keyWindowSlot() = this;
    setHidden(false);
    damageAll();
}

void Window::setRoot(std::shared_ptr<WindowRoot> root)
{
    if (root == root_) return;
    auto old = std::move(root_);
    root_ = std::move(root);
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (View* oldView = old->viewIfLoaded()) oldView->removeFromSuperview();
        old->endAppearanceTransition();
        // Released on the main queue: the caller may be running inside the old root.
        MainQueue::main().post([old = std::move(old)]() mutable { old.reset(); });
    }
    if (root_) {
        const auto& view = root_->view();
        view->setFrame(bounds());
        insertSubview(view, 0);
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
    damageAll();
}

void Window::sendTouch(const Touch& touch)
{
    touchDispatcher_->send(touch);
}

bool Window::sendWheel(Point location, Point delta)
{
    if (isIgnoringInteraction()) return false;
    layoutIfNeeded();
    for (View* view = hitTest(location); view; view = view->superview()) {
        if (view->scrollWheel(delta)) return true;
    }
    return false;
}

bool Window::sendKey(const KeyPress& press)
{
    if (isIgnoringInteraction()) return false;
    layoutIfNeeded();
    // Held, so that a command may replace the root meanwhile.
    const std::shared_ptr<WindowRoot> shown = root_;
    const auto perform = [&press](const std::vector<KeyCommand>& commands) {
        for (const auto& command : commands) {
            if (command.matches(press) && command.action && command.action()) return true;
        }
        return false;
    };
    // Copies, so that a command may add commands meanwhile.
    if (perform(std::vector<KeyCommand>(leadingKeyCommands_))) return true;
    if (shown && shown->performKey(press)) return true;
    return perform(std::vector<KeyCommand>(keyCommands_));
}

bool Window::sendDrop(Point location, const std::filesystem::path& path)
{
    if (isIgnoringInteraction() || !bounds().contains(location)) return false;
    return Application::shared().openFile(path);
}

void Window::addContextMenuAction(ContextMenuAction action)
{
    if (action.shortcut) {
        const KeyPress shortcut = *action.shortcut;
        const std::size_t index = contextMenuActions_.size();
        addKeyCommand({shortcut.key, shortcut.modifiers, [this, index] {
                           const auto handler = contextMenuActions_.at(index).handler;
                           if (handler) MainQueue::main().post(handler);
                           return true;
                       }});
    }
    contextMenuActions_.push_back(std::move(action));
}

bool Window::requestContextMenu(std::optional<Point> location)
{
    if (isIgnoringInteraction() || !contextMenuPresenter_) return false;
    layoutIfNeeded();
    View* target = nullptr;
    if (location) {
        target = hitTest(*location);
    } else if (View* focused = AccessibilityTree::focusedView(); focused && focused->window() == this) {
        target = focused;
        location = focused->convertToWindow(focused->bounds().center());
    }
    if (!location) location = bounds().center();
    ContextMenuActions actions;
    for (View* view = target; view; view = view->superview()) {
        if (!view->contextMenuActions) continue;
        for (auto& action : view->contextMenuActions()) actions.push_back(std::move(action));
    }
    actions.insert(actions.end(), contextMenuActions_.begin(), contextMenuActions_.end());
    if (actions.empty()) return false;
    return contextMenuPresenter_(*this, *location, std::move(actions));
}

bool Window::isIgnoringInteraction() const
{
    return ignoringInteraction_ > 0;
}

void Window::addTouchHold(TouchHold hold)
{
    auto& holds = touchHolds();
    if (std::find(holds.begin(), holds.end(), hold) == holds.end()) holds.push_back(hold);
}

bool Window::isHeldFromTouches(const View& view)
{
    const auto& holds = touchHolds();
    return std::any_of(holds.begin(), holds.end(), [&](TouchHold isHolding) { return isHolding(view); });
}

bool Window::isKeyWindow() const
{
    return keyWindowSlot() == this;
}

Window* Window::keyWindow()
{
    return keyWindowSlot();
}

const std::vector<Window*>& Window::windows()
{
    return allWindows();
}

void Window::requestDisplay()
{
    if (onNeedsDisplay) onNeedsDisplay();
}

void Window::addDamage(const Rect& rect)
{
    if (rect.isEmpty()) return;
    damage_.add(rect);
    requestDisplay();
}

void Window::damageAll()
{
    addDamage(bounds());
}

namespace {

// The bounding box of `rect` mapped by `transform`.
Rect mapBoundingBox(const AffineTransform& transform, const Rect& rect)
{
    return rect.isEmpty() ? Rect{} : transform.applyToBoundingBox(rect);
}

// What `view` paints of its own, in its bounds coordinates: the bounds, what its content
// may paint beyond them, and gradient layers given frames of their own.
Rect ownExtent(const View& view)
{
    Rect extent = Damage::unite(view.presentedBounds(), view.drawingExtent());
    for (const GradientLayer& layer : view.gradientLayers()) {
        if (layer.frame) extent = Damage::unite(extent, *layer.frame);
    }
    return extent;
}

}  // namespace

// One step of the damage pass over `view`, whose superview's bounds coordinates map to
// the window by `toWindow`, clipped to `clip`. Under a changed view (`repaints`) every
// view's extent is found again; elsewhere only the paths to changed views are walked.
Rect Window::updateShownExtent(View& view, const AffineTransform& toWindow, const Rect& clip, bool repaints,
                               Damage& damage)
{
    if (!repaints && !view.needsRepaint_ && !view.descendantNeedsRepaint_) return view.shownExtent_;
    const bool changed = view.needsRepaint_ && !repaints;
    repaints = repaints || view.needsRepaint_;
    view.needsRepaint_ = false;
    view.descendantNeedsRepaint_ = false;
    const Rect old = view.shownExtent_;
    Rect extent;
    if (Renderer::isDrawn(view)) {
        const AffineTransform toThisWindow =
            &view == this ? AffineTransform::identity() : view.presentedTransformToSuperview().concatenating(toWindow);
        extent = mapBoundingBox(toThisWindow, ownExtent(view)).intersection(clip);
        const Rect inner =
            view.clipsToBounds() ? mapBoundingBox(toThisWindow, view.presentedBounds()).intersection(clip) : clip;
        for (const auto& child : view.subviews()) {
            extent = Damage::unite(extent, updateShownExtent(*child, toThisWindow, inner, repaints, damage));
        }
    } else {
        clearRepaintMarks(view);
    }
    view.shownExtent_ = extent;
    if (changed) {
        damage.add(old);
        damage.add(extent);
    }
    return extent;
}

// Hidden subtrees are not walked, but their marks go: a later change below must mark the
// path to it again.
void Window::clearRepaintMarks(View& view)
{
    for (const auto& child : view.subviews()) {
        if (!child->needsRepaint_ && !child->descendantNeedsRepaint_) continue;
        child->needsRepaint_ = false;
        child->descendantNeedsRepaint_ = false;
        clearRepaintMarks(*child);
    }
}

Damage Window::takeDamage()
{
    Damage damage = std::move(damage_);
    damage_.clear();
    const Rect whole = bounds();
    updateShownExtent(*this, AffineTransform::identity(), whole, false, damage);
    Damage visible;
    for (const Rect& rect : damage.rects()) visible.add(rect.intersection(whole));
    return visible;
}

void Window::setNeedsLayoutPass()
{
    needsLayoutPass_ = true;
    requestDisplay();
}

void Window::layoutIfNeeded()
{
    if (!ZARVISH_EXPECTS(!inLayoutPass_, "the layout pass is not started from inside itself")) return;
    inLayoutPass_ = true;
    // A layoutSubviews may change constraints or frames again; settle within a few rounds.
    for (int round = 0; round < 8 && needsLayoutPass_; ++round) {
        needsLayoutPass_ = false;
        if (layoutEngine_) layoutEngine_->layout(*this);
        layoutSubtree(*this);
    }
    inLayoutPass_ = false;
}

}  // namespace platform
