#include "Platform/UI/Core/Window.h"

#include <algorithm>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/ConstraintLayoutEngine.h"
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
    requestDisplay();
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
}

void Window::sendTouch(const Touch& touch)
{
    touchDispatcher_->send(touch);
}

bool Window::sendKey(const KeyPress& press)
{
    if (isIgnoringInteraction()) return false;
    layoutIfNeeded();
    // Held, so that a command may replace the root meanwhile.
    const std::shared_ptr<WindowRoot> shown = root_;
    if (shown && shown->performKey(press)) return true;
    const std::vector<KeyCommand> commands = keyCommands_;
    for (const auto& command : commands) {
        if (command.matches(press) && command.action && command.action()) return true;
    }
    return false;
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

void Window::setNeedsLayoutPass()
{
    needsLayoutPass_ = true;
    requestDisplay();
}

void Window::layoutIfNeeded()
{
    if (inLayoutPass_) return;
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
