/*
 * Keeps a stack of screens and shows the top one's view in a container, beneath the navigation
 * bar. The operations that change the stack first call adoptStack, end a running transition where
 * the top will change, update stack_ and the child list, and leave the views to showTop. showTop
 * slides the old and new views and sends the appearance calls. Screens taken off the stack wait in
 * leaving_, so that they live until the slide's completion lets them go.
 */
#include "Platform/UI/Screens/NavigationController.h"

#include <algorithm>

#include "Platform/UI/Animation/ViewTransition.h"
#include "Platform/UI/Core/Screen.h"

namespace platform {

namespace {
const Color kBarColor = Color::hex(0xF9F9F9);
constexpr double kUnderlapFactor = 0.3;  // how far the screen below moves while covered

bool containsController(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* controller)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& held) { return held.get() == controller; });
}
}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    // A null root leaves the stack empty, which the other methods allow for.
    if (root) stack_.push_back(std::move(root));
}

NavigationController::~NavigationController()
{
    // The view may outlive this screen (a transition still holds it); its hooks must not.
    if (auto* container = dynamic_cast<ContainerView*>(viewIfLoaded())) container->onLayoutSubviews = nullptr;
}

void NavigationController::loadView()
{
    auto container = std::make_shared<ContainerView>();
    container->setFrame(Screen::main().bounds());
    container->onLayoutSubviews = [this](ContainerView& view) { layoutContent(view); };
    bar_ = std::make_shared<View>();
    bar_->setBackgroundColor(kBarColor);
    // The bar may have been hidden before the view existed, when setNavigationBarHidden could only
    // store the flag.
    bar_->setHidden(barHidden_);
    container->addSubview(bar_);
    setView(std::move(container));
}

void NavigationController::adoptStack()
{
    // The root given at construction becomes a child once this object is shared.
    for (const auto& controller : stack_) {
        // The parent check makes repeated calls harmless, so each stack operation can begin with
        // one.
        if (controller->parent() != this) addChild(controller);
    }
}

void NavigationController::viewDidLoad()
{
    adoptStack();
    if (ViewController* top = topViewController()) {
        const auto& topView = top->view();
        topView->setFrame(contentFrame());
        // Content goes below the bar, which stays in the container even when hidden and so can
        // serve as the anchor.
        view()->insertSubviewBelow(topView, *bar_);
    }
}

View& NavigationController::navigationBar()
{
    // bar_ is null until loadView has run.
    loadViewIfNeeded();
    return *bar_;
}

std::vector<ViewController*> NavigationController::childrenForAppearance() const
{
    // Covered screens are left out, so appearance changes of this controller reach the top one
    // alone.
    if (ViewController* top = topViewController()) return {top};
    return {};
}

// The area below the bar, or the full bounds when it is hidden. In bounds of 390 by 844 with the
// bar's bottom at 91, it is 753 high from y = 91. The height stops at 0 when the container is
// shorter than the bar.
Rect NavigationController::contentFrame() const
{
    const Rect bounds = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
    if (barHidden_) return bounds;
    const double barBottom = Screen::main().layoutMargins().top + kBarHeight;
    return {bounds.x(), bounds.y() + barBottom, bounds.width(), std::max(0.0, bounds.height() - barBottom)};
}

void NavigationController::layoutContent(ContainerView& container)
{
    const Rect bounds = container.bounds();
    // The height is the same sum as barBottom in contentFrame; the two must match, or content
    // would overlap the bar or leave a gap.
    bar_->setFrame({bounds.x(), bounds.y(), bounds.width(), Screen::main().layoutMargins().top + kBarHeight});
    // During a slide both the arriving and the leaving view are in here, and both are resized.
    for (const auto& child : container.subviews()) {
        if (child != bar_) child->setFrame(contentFrame());
    }
}

// The animation argument is ignored: the bar changes at once.
void NavigationController::setNavigationBarHidden(bool hidden, Animated)
{
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    if (!isViewLoaded()) return;
    bar_->setHidden(hidden);
    // contentFrame depends on barHidden_, so the content must be laid out again to take or give up
    // the bar's space.
    view()->setNeedsLayout();
}

void NavigationController::finishTransition()
{
    // The completion may start the next transition, which must survive this call.
    auto running = std::move(transition_);
    if (running) running->finishNow();
}

void NavigationController::push(std::shared_ptr<ViewController> controller, Animated animated)
{
    adoptStack();
    // Tested before finishTransition, so a refused push does not cut a running slide short.
    if (!controller || containsController(stack_, controller.get())) return;
    finishTransition();
    // Read after finishTransition, whose completion may have changed the stack.
    ViewController* from = topViewController();
    addChild(controller);
    stack_.push_back(std::move(controller));
    // Nothing is leaving: the covered screen stays in stack_.
    showTop(from, Direction::Forward, animated, {});
}

std::shared_ptr<ViewController> NavigationController::pop(Animated animated)
{
    adoptStack();
    // The root is never popped; with one screen or none this answers nullptr and changes nothing.
    if (stack_.size() < 2) return nullptr;
    finishTransition();
    auto popped = stack_.back();
    stack_.pop_back();
    removeChild(*popped);
    // Passing popped on keeps the screen alive through the slide even when the caller drops the
    // result.
    showTop(popped.get(), Direction::Back, animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRoot(Animated animated)
{
    adoptStack();
    if (stack_.size() < 2) return {};
    finishTransition();
    ViewController* from = topViewController();
    // Bottom to top without the root: root, list, detail gives {list, detail}, and detail's view
    // is the one that slides away.
    std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    for (const auto& controller : popped) removeChild(*controller);
    showTop(from, Direction::Back, animated, popped);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              Animated animated)
{
    adoptStack();
    std::vector<std::shared_ptr<ViewController>> unique;
    for (auto& controller : controllers) {
        // Nulls are dropped, and of a repeated screen the first occurrence is kept.
        if (controller && !containsController(unique, controller.get())) unique.push_back(std::move(controller));
    }
    const bool topChanges = (unique.empty() ? nullptr : unique.back().get()) != topViewController();
    // With the same top a running transition may go on; otherwise it ends first.
    if (topChanges) finishTransition();

    ViewController* from = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (const auto& controller : stack_) {
        if (!containsController(unique, controller.get())) leaving.push_back(controller);
    }
    // A new top that was already on the old stack counts as going back: from root, list, detail to
    // root, list is Back, to root, settings is Forward. It has to be worked out before stack_ is
    // replaced.
    const Direction direction =
        !unique.empty() && containsController(stack_, unique.back().get()) ? Direction::Back : Direction::Forward;
    for (const auto& controller : leaving) removeChild(*controller);
    for (const auto& controller : unique) addChild(controller);
    stack_ = std::move(unique);

    if (topChanges) {
        showTop(from, direction, animated, std::move(leaving));
    } else if (transition_ && !transition_->isFinished()) {
        // The top's slide goes on, so its completion releases these screens along with its own.
        leaving_.insert(leaving_.end(), leaving.begin(), leaving.end());
    } else {
        releaseLater(std::move(leaving));
    }
}

void NavigationController::showTop(ViewController* from, Direction direction, Animated animated,
                                   std::vector<std::shared_ptr<ViewController>> leaving)
{
    ViewController* to = topViewController();
    leaving_.insert(leaving_.end(), leaving.begin(), leaving.end());
    // Without a loaded view there is nothing to slide, and viewDidLoad will insert whichever
    // screen is on top by then.
    if (!isViewLoaded() || from == to) {
        releaseLater(std::exchange(leaving_, {}));
        return;
    }
    View& container = *view();
    // Stays null unless the old screen's view is in this container, so a view held elsewhere is
    // not moved or removed.
    std::shared_ptr<View> fromView =
        from && from->isViewLoaded() && from->viewIfLoaded()->superview() == &container ? from->view() : nullptr;
    std::shared_ptr<View> toView = to ? to->view() : nullptr;
    if (toView) {
        toView->setFrame(contentFrame());
        // Going back, the new view lies under the old one, which slides off it; going forward, it
        // goes right under the bar and so over the old one.
        if (direction == Direction::Back && fromView) {
            container.insertSubviewBelow(toView, *fromView);
        } else {
            container.insertSubviewBelow(toView, *bar_);
        }
    }
    // While this controller is off screen itself, its children must not be told that they begin to
    // appear or disappear.
    const bool onScreen = isAppearingOrAppeared();
    if (onScreen && to) to->beginAppearanceTransition(true, isAnimated(animated));
    if (onScreen && from) from->beginAppearanceTransition(false, isAnimated(animated));

    const double width = contentFrame().width();
    const bool forward = direction == Direction::Forward;
    // The completion may run after these screens are gone, so it holds them weakly and checks each
    // one.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    std::weak_ptr<ViewController> weakFrom = from ? from->weak_from_this() : std::weak_ptr<ViewController>();
    std::weak_ptr<ViewController> weakTo = to ? to->weak_from_this() : std::weak_ptr<ViewController>();
    // The first two blocks capture locals by reference and are valid only while showTop runs; the
    // completion copies what it needs because it can run later.
    auto transition = ViewTransition::start(
        animated, kTransitionDuration,
        {.prepare =
             [&] {
                 if (isAnimated(animated) && toView) {
                     // For a width of 390 the new view starts at 390 going forward and at -117
                     // going back; without animation it starts in place.
                     toView->setTransform(AffineTransform::translation(forward ? width : -width * kUnderlapFactor, 0));
                 }
             },
         .animations =
             [&] {
                 if (toView) toView->setTransform(AffineTransform::identity());
                 if (fromView) {
                     // The mirror of the start offsets: the old view ends at -117 when covered and
                     // at 390 when popped.
                     fromView->setTransform(
                         AffineTransform::translation(forward ? -width * kUnderlapFactor : width, 0));
                 }
             },
         .views = {toView, fromView},
         .heldBack = toView,
         .completion =
             [weakSelf, weakFrom, weakTo, fromView] {
                 auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
                 auto from = weakFrom.lock();
                 if (fromView) {
                     // If the old screen is on top again by now, its view is the one being shown
                     // and must stay.
                     if (!self || from.get() != self->topViewController()) fromView->removeFromSuperview();
                     // A covered view ends shifted aside; without this it would still be off its
                     // place when next shown.
                     fromView->setTransform(AffineTransform::identity());
                 }
                 if (from) from->endAppearanceTransition();
                 if (auto to = weakTo.lock()) to->endAppearanceTransition();
                 // Released after the appearance calls, so a popped screen still gets its own.
                 if (self) releaseLater(std::exchange(self->leaving_, {}));
             }});
    // A transition that finished inside start is not kept: its completion may already have stored
    // a newer one here, which this would overwrite.
    if (!transition->isFinished()) transition_ = std::move(transition);
}

}  // namespace platform
