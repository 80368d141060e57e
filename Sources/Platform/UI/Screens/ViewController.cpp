/*
 * Gives a screen its life cycle: lazy view loading, parent links, appearance callbacks, modal
 * presentation and key handling. Appearance is a four-state machine moved by begin and end calls,
 * which pass the step on to the children a container shows. Presentation works on the outermost
 * ancestor, which owns the presented screen; the begin calls run before the animation and the end
 * calls in its completion, which sees the screens weakly. A key press goes first to the top-most
 * shown screen and then up through its parents until a command takes it.
 */
#include "Platform/UI/Screens/ViewController.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Animation/ViewTransition.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // The view is shared and may outlive this screen, so it is taken out of the tree here.
    if (view_) view_->removeFromSuperview();
}

std::string ViewController::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + typeName() + ": " + address + ">";
}

// --- The view -------------------------------------------------------------------------

const std::shared_ptr<View>& ViewController::view()
{
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded()
{
    // loadingView_ keeps a loadView that calls view() from starting a second load; before setView
    // such a call gets a null pointer.
    if (view_ || loadingView_) return;
    loadingView_ = true;
    loadView();
    // An override that set no view gets an empty one, so viewDidLoad has a view to work with.
    if (!view_) setView(std::make_shared<View>());
    loadingView_ = false;
    viewDidLoad();
}

void ViewController::loadView()
{
    auto view = std::make_shared<View>();
    view->setFrame(Screen::main().bounds());
    setView(std::move(view));
}

void ViewController::setView(std::shared_ptr<View> view)
{
    view_ = std::move(view);
}

ViewController* rootViewController(const Window& window)
{
    // Null both for a window without a root and for a root that is some other kind of WindowRoot.
    return dynamic_cast<ViewController*>(window.root());
}

// --- Relations ------------------------------------------------------------------------

NavigationController* ViewController::navigationController() const
{
    // The walk skips this screen, so a navigation container asking gets the one around it, not
    // itself.
    for (const ViewController* controller = this; controller; controller = controller->parent()) {
        if (controller != this) {
            if (NavigationController* navigation = controller->asNavigationController()) return navigation;
        }
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    for (const ViewController* controller = this; controller; controller = controller->parent()) {
        if (controller != this) {
            if (TabBarController* tabs = controller->asTabBarController()) return tabs;
        }
    }
    return nullptr;
}

void ViewController::addChild(std::shared_ptr<ViewController> child)
{
    if (!child || child.get() == this) return;
    // A child has one parent at a time, so its former container gives it up first.
    if (auto* old = child->parent(); old && old != this) old->removeChild(*child);
    if (std::find(children_.begin(), children_.end(), child) != children_.end()) return;
    // weak_from_this is empty until a shared_ptr owns this screen, so a child added from a
    // constructor would have no parent.
    child->parent_ = weak_from_this();
    children_.push_back(std::move(child));
}

std::shared_ptr<ViewController> ViewController::removeChild(const ViewController& child)
{
    const auto found = std::find_if(children_.begin(), children_.end(),
                                    [&](const auto& candidate) { return candidate.get() == &child; });
    if (found == children_.end()) return nullptr;
    // Copied before the erase, which could otherwise destroy the child while the reference to it
    // is still in use.
    auto removed = *found;
    children_.erase(found);
    removed->parent_.reset();
    return removed;
}

void ViewController::releaseLater(std::vector<std::shared_ptr<ViewController>> controllers)
{
    if (controllers.empty()) return;
    MainQueue::main().post([held = std::move(controllers)]() mutable { held.clear(); });
}

// --- Appearance -----------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        // The state changes before the callback, so a callback that asks for the same direction
        // again is ignored.
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        loadViewIfNeeded();
        viewWillAppear(animated);
    } else {
        // An appearance can be turned round halfway: from Appearing this goes to Disappearing, and
        // the next end call sends viewDidDisappear with no viewDidAppear before it.
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children follow their container, and only when its own state changed; the early returns
    // above skip them too.
    for (ViewController* child : childrenForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        // The end call takes no flag, so the one remembered from the begin call is passed.
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (ViewController* child : childrenForAppearance()) child->endAppearanceTransition();
}

// --- Modal presentation ---------------------------------------------------------------

ViewController& ViewController::presentationContext()
{
    // A screen in a navigation stack inside a tab resolves to the tab container, so siblings share
    // one presentation.
    ViewController* context = this;
    while (ViewController* up = context->parent()) context = up;
    return *context;
}

const ViewController& ViewController::presentationContext() const
{
    return const_cast<ViewController*>(this)->presentationContext();
}

ViewController* ViewController::presentedViewController() const
{
    return presentationContext().presented_.get();
}

ViewController* ViewController::presentingViewController() const
{
    return presentationContext().presenting_.lock().get();
}

void ViewController::applyPresentationState(View& view, bool onScreen)
{
    // Off screen, a view 800 points high sits 800 points lower, just below the window it fills.
    view.setTransform(onScreen ? AffineTransform::identity() : AffineTransform::translation(0, view.bounds().height()));
}

void ViewController::present(std::shared_ptr<ViewController> controller, Animated animated,
                             std::function<void()> completion)
{
    if (!controller) return;
    ViewController& context = presentationContext();
    // A context presents one screen at a time; a further one has to be presented from the screen
    // on top.
    if (context.presented_) {
        Console::print("Attempt to present " + controller->description() + " on " + context.description() +
                       " which is already presenting " + context.presented_->description());
        return;
    }
    Window* window = context.view_ ? context.view_->window() : nullptr;
    // Besides a missing window, this refuses a screen that sits in a container, is already
    // presented or is the context itself. The console line is the same for each case.
    if (!window || controller->parent() || !controller->presenting_.expired() || controller.get() == &context) {
        Console::print("Attempt to present " + controller->description() + " on " + context.description() +
                       " whose view is not in the window hierarchy");
        return;
    }

    // Both links are set before view() loads the view, so viewDidLoad can already ask for the
    // presenting screen.
    context.presented_ = controller;
    controller->presenting_ = context.weak_from_this();
    const auto& view = controller->view();
    // The frame comes before the transition because the default off-screen state is computed from
    // the view's height.
    view->setFrame(window->bounds());
    window->addSubview(view);
    const bool covers = controller->modalPresentationStyle_ == ModalPresentationStyle::FullScreen;
    controller->beginAppearanceTransition(true, isAnimated(animated));
    // Under OverFullScreen the context gets no appearance callbacks and stays Appeared.
    if (covers) context.beginAppearanceTransition(false, isAnimated(animated));

    std::weak_ptr<ViewController> weakContext = context.weak_from_this();
    // The controller owns the transition, so a strong capture in the completion could keep both
    // alive in a cycle.
    std::weak_ptr<ViewController> weakController = controller;
    View* presentedView = view.get();
    // The prepare and animations closures capture locals by reference, so start has to run them
    // before it returns.
    controller->presentationTransition_ =
        ViewTransition::start(animated, controller->presentationDuration(),
                              {.prepare =
                                   [&] {
                                       if (isAnimated(animated))
                                           controller->applyPresentationState(*presentedView, false);
                                   },
                               .animations = [&] { controller->applyPresentationState(*presentedView, true); },
                               .views = {view},
                               .heldBack = view,
                               .completion =
                                   [weakContext, weakController, covers, completion = std::move(completion)] {
                                       auto context = weakContext.lock();
                                       if (covers && context) {
                                           // The covered view leaves the window only now, since it
                                           // shows behind the new one while that moves in.
                                           if (context->view_) context->view_->removeFromSuperview();
                                           context->endAppearanceTransition();
                                       }
                                       if (auto controller = weakController.lock())
                                           controller->endAppearanceTransition();
                                       if (completion) completion();
                                   }});
}

void ViewController::dismiss(Animated animated, std::function<void()> completion)
{
    // With nothing presented and no presenter, the call does nothing and the completion does not
    // run.
    ViewController& context = presentationContext();
    if (context.presented_) {
        context.dismissPresented(animated, std::move(completion));
    } else if (auto presenter = context.presenting_.lock()) {
        presenter->dismissPresented(animated, std::move(completion));
    }
}

void ViewController::dismissPresented(Animated animated, std::function<void()> completion)
{
    // This copy keeps the screen alive while the completions below may clear presented_.
    auto controller = presented_;
    if (!controller) return;
    // Ends a running transition first, so its end calls are sent before the new begin calls.
    if (controller->presentationTransition_) controller->presentationTransition_->finishNow();
    if (presented_ != controller) return;  // a completion dismissed it already
    // If A presents B and B presents C, dismissing B first removes C without animation and then
    // animates B out.
    if (controller->presented_) controller->dismissPresented(Animated::No, {});

    const bool covers = controller->modalPresentationStyle_ == ModalPresentationStyle::FullScreen;
    View* presentedView = controller->view_.get();
    if (covers && view_ && presentedView && presentedView->window()) {
        Window* window = presentedView->window();
        // The presenter's view left the window when it was covered. It goes back underneath, sized
        // to the window's present bounds, before anything moves.
        view_->setFrame(window->bounds());
        window->insertSubviewBelow(view_, *presentedView);
    }
    controller->beginAppearanceTransition(false, isAnimated(animated));
    if (covers) beginAppearanceTransition(true, isAnimated(animated));

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    std::weak_ptr<ViewController> weakController = controller;
    controller->presentationTransition_ =
        ViewTransition::start(animated, controller->presentationDuration(),
                              {.prepare = {},
                               .animations =
                                   [&] {
                                       if (presentedView) controller->applyPresentationState(*presentedView, false);
                                   },
                               .views = {controller->view_},
                               .heldBack = controller->view_,
                               .completion =
                                   [weakSelf, weakController, covers, completion = std::move(completion)] {
                                       auto controller = weakController.lock();
                                       // Once out of the window, the view returns to its on-screen
                                       // state, so that it is not left shifted or transparent for
                                       // its next use.
                                       if (controller && controller->view_) {
                                           controller->view_->removeFromSuperview();
                                           controller->applyPresentationState(*controller->view_, true);
                                       }
                                       if (controller) controller->endAppearanceTransition();
                                       auto self = weakSelf.lock();
                                       if (self && covers) self->endAppearanceTransition();
                                       // The links are cleared after the did-callbacks, so these
                                       // can still ask who presented whom.
                                       if (self && self->presented_ == controller) self->presented_.reset();
                                       if (controller) {
                                           controller->presenting_.reset();
                                           // Dropping presented_ may have removed the last lasting
                                           // owner; the queue holds the screen until this call has
                                           // unwound.
                                           releaseLater({controller});
                                       }
                                       // Runs last, when presented_ is free again, so it can
                                       // present another screen from the same context.
                                       if (completion) completion();
                                   }});
}

void ViewController::addKeyCommand(KeyCommand command)
{
    keyCommands_.push_back(std::move(command));
}

bool ViewController::performKeyCommand(const KeyPress& press)
{
    // Copied, so that an action may add commands or release the screen meanwhile.
    const auto keepAlive = weak_from_this().lock();
    const std::vector<KeyCommand> commands = keyCommands_;
    for (const auto& command : commands) {
        // A command with no action, or whose action answers false, lets the press go on to the
        // next one.
        if (command.matches(press) && command.action && command.action()) return true;
    }
    return false;
}

ViewController* ViewController::keyScreen()
{
    ViewController* screen = this;
    while (true) {
        // A presented screen lies over the children, so it is tried first: with an alert over a
        // tab container, the alert is the key screen and not the selected tab.
        if (ViewController* presented = screen->presentedViewController();
            presented && presented != screen && presented->presentingViewController() != nullptr) {
            screen = presented;
        } else if (ViewController* child = screen->childForKeys()) {
            screen = child;
        } else {
            return screen;
        }
    }
}

bool ViewController::performKey(const KeyPress& press)
{
    ViewController* screen = keyScreen();
    // A screen being dismissed is still the key screen but no longer Appeared, so presses during
    // its transition are dropped and do not reach the screen beneath.
    if (!screen->isAppeared()) return false;
    // Held, so that a command may pop or dismiss the screens it runs in.
    std::vector<std::shared_ptr<ViewController>> chain;
    // The chain follows parents only. A presented screen has none, so its presenter is not offered
    // the press.
    for (ViewController* responder = screen; responder; responder = responder->parent()) {
        chain.push_back(responder->shared_from_this());
    }
    for (const auto& responder : chain) {
        if (responder->performKeyCommand(press)) return true;
    }
    return false;
}

}  // namespace platform
