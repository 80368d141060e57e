/*
 * Roots a view tree and routes touches, keys and layout through it. Touches go to the dispatcher,
 * while keys start at the deepest shown screen and climb through its parents. A layout request
 * only sets a flag and asks the host for a frame; layoutIfNeeded later runs the constraint engine
 * and then layoutSubviews. The list of windows and the key window are bare pointers shared by the
 * whole process, which the destructor has to clear.
 */
#include "Platform/UI/Window.h"

#include <algorithm>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ConstraintLayoutEngine.h"
#include "Platform/UI/TouchDispatcher.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewTransition.h"

namespace platform {

namespace {
std::vector<Window*>& allWindows() {
    static std::vector<Window*> windows;
    return windows;
}
Window*& keyWindowSlot() {
    static Window* key = nullptr;
    return key;
}

void layoutSubtree(View& view) {
    if (view.needsLayout()) {
        // Marked first, so a layout request made inside layoutSubviews is kept for another round
        // rather than wiped.
        view.markLaidOut();
        view.layoutSubviews();
    }
    // Walks a copy of the list, which keeps the children alive while a layoutSubviews adds or
    // removes views.
    for (const auto& child : std::vector<std::shared_ptr<View>>(view.subviews())) layoutSubtree(*child);
}
}  // namespace

Window::Window()
    : touchDispatcher_(std::make_unique<TouchDispatcher>(*this)), layoutEngine_(std::make_unique<ConstraintLayoutEngine>())
{
    allWindows().push_back(this);
}

Window::~Window() {
    touchDispatcher_.reset();
    // Cleared before the root goes, so taking its views down cannot call back into the host.
    onNeedsDisplay = nullptr;
    rootViewController_.reset();
    std::erase(allWindows(), this);
    if (keyWindowSlot() == this) keyWindowSlot() = nullptr;
}

void Window::makeKeyAndVisible() {
    keyWindowSlot() = this;
    setHidden(false);
    requestDisplay();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    // The new root is stored before the old one gets its disappearance calls, so code run by them
    // already sees the new root.
    auto old = std::move(rootViewController_);
    rootViewController_ = std::move(controller);
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (View* oldView = old->viewIfLoaded()) oldView->removeFromSuperview();
        old->endAppearanceTransition();
        // Released on the main queue: the caller may be running inside the old root.
        MainQueue::main().post([old = std::move(old)]() mutable { old.reset(); });
    }
    if (rootViewController_) {
        const auto& view = rootViewController_->view();
        view->setFrame(bounds());
        insertSubview(view, 0);
        // Appearance begins only once the view has its frame and is in the window.
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
}

void Window::sendTouch(const Touch& touch) {
    touchDispatcher_->send(touch);
}

ViewController* Window::keyScreen() const {
    ViewController* screen = rootViewController_.get();
    while (screen) {
        // A presented screen wins over a child, but only while it still names a presenter. The
        // test against screen itself prevents an endless loop. A container whose child presents an
        // alert resolves as container, child, alert.
        if (ViewController* presented = screen->presentedViewController();
            presented && presented->presentingViewController() != nullptr && presented != screen) {
            screen = presented;
        } else if (ViewController* child = screen->childForKeys()) {
            screen = child;
        } else {
            break;
        }
    }
    return screen;
}

bool Window::sendKey(const KeyPress& press) {
    if (isIgnoringInteraction()) return false;
    layoutIfNeeded();
    ViewController* screen = keyScreen();
    // With no screen at all, the key still reaches the window's own commands.
    if (screen && !screen->isAppeared()) return false;
    // Held, so that a command may pop or dismiss the screens it runs in.
    std::vector<std::shared_ptr<ViewController>> chain;
    for (ViewController* responder = screen; responder; responder = responder->parent()) {
        chain.push_back(responder->shared_from_this());
    }
    for (const auto& responder : chain) {
        if (responder->performKeyCommand(press)) return true;
    }
    // Copied because an action may call addKeyCommand, which can reallocate the vector. An action
    // that answers false lets the next command try.
    const std::vector<KeyCommand> commands = keyCommands_;
    for (const auto& command : commands) {
        if (command.matches(press) && command.action && command.action()) return true;
    }
    return false;
}

bool Window::isIgnoringInteraction() const {
    return ignoringInteraction_ > 0 || ViewTransition::isBlockingInteraction() ||
           Animation::isBlockingInteraction();
}

bool Window::isKeyWindow() const {
    return keyWindowSlot() == this;
}

Window* Window::keyWindow() {
    return keyWindowSlot();
}

const std::vector<Window*>& Window::windows() {
    return allWindows();
}

void Window::requestDisplay() {
    if (onNeedsDisplay) onNeedsDisplay();
}

void Window::setNeedsLayoutPass() {
    needsLayoutPass_ = true;
    requestDisplay();
}

void Window::layoutIfNeeded() {
    if (inLayoutPass_) return;
    inLayoutPass_ = true;
    // A layoutSubviews may change constraints or frames again; settle within a few rounds.
    for (int round = 0; round < 8 && needsLayoutPass_; ++round) {
        // Cleared before the work, so a request made during it starts another round. If the eighth
        // round asks again, the flag stays set for the next call.
        needsLayoutPass_ = false;
        if (layoutEngine_) layoutEngine_->layout(*this);
        layoutSubtree(*this);
    }
    inLayoutPass_ = false;
}

}  // namespace platform
