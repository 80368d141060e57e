/*
 * Runs a timed change between screens. The steps are applied at once, inside an animation block
 * when animated, and a delayed main-queue task marks the end. Until then the transition sits in a
 * shared list of raw pointers, which the touch check registered with the window reads to hold one
 * view back. The timer and an early finish both end in the same finishing step, which leaves the
 * list before running the completion, at most once.
 */
#include "Platform/UI/Animation/ViewTransition.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {
// The transitions running that hold a view back from touches.
std::vector<const ViewTransition*>& holdingTransitions()
{
    static std::vector<const ViewTransition*> running;
    return running;
}
}  // namespace

bool ViewTransition::isHoldingTouches(const View& view)
{
    for (const ViewTransition* transition : holdingTransitions()) {
        // An unset or expired held-back view locks to null, which matches no view.
        if (transition->heldBack_.lock().get() == &view) return true;
    }
    return false;
}

std::shared_ptr<ViewTransition> ViewTransition::start(Animated animated, Milliseconds duration, Steps steps)
{
    std::shared_ptr<ViewTransition> transition(new ViewTransition());
    transition->completion_ = std::move(steps.completion);
    if (steps.prepare) steps.prepare();
    // On this path nothing joins the list or the queue, so the returned handle is already
    // finished.
    if (!isAnimated(animated) || duration <= 0) {
        if (steps.animations) steps.animations();
        transition->finish();
        return transition;
    }
    transition->views_ = std::move(steps.views);
    if (steps.animations) {
        AnimationOptions options;
        options.duration = static_cast<double>(duration) / 1000.0;
        options.curve = AnimationCurve::EaseOut;
        // The transition holds touches back itself, for exactly its duration and only on
        // the view held back.
        options.allowUserInteraction = true;
        Animation::animate(options, steps.animations);
    }
    transition->heldBack_ = std::move(steps.heldBack);
    transition->holding_ = true;
    Window::addTouchHold(&ViewTransition::isHoldingTouches);
    holdingTransitions().push_back(transition.get());
    // The queue holds the transition until it has finished.
    transition->task_ = MainQueue::main().postAfter(duration, [transition] { transition->finish(); });
    return transition;
}

ViewTransition::~ViewTransition()
{
    // Covers a transition destroyed before it finished, whose raw pointer would otherwise dangle
    // in the list.
    if (holding_) std::erase(holdingTransitions(), this);
}

void ViewTransition::finishNow()
{
    if (finished_) return;
    // Cancelling drops the queue's hold on this transition.
    const auto keep = shared_from_this();
    MainQueue::main().cancel(task_);
    for (const auto& weakView : views_) {
        if (auto view = weakView.lock()) Animation::removeAll(*view);
    }
    finish();
}

void ViewTransition::finish()
{
    if (finished_) return;
    // Set before the completion runs, so that a completion calling `finishNow` returns at once.
    finished_ = true;
    if (holding_) {
        holding_ = false;
        std::erase(holdingTransitions(), this);
    }
    // Moved out so that whatever the completion captured is released after the call, even while a
    // caller keeps the handle.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion();
}

}  // namespace platform
