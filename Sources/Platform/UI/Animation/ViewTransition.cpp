#include "Platform/UI/Animation/ViewTransition.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {
int& blockingTransitions() {
    static int count = 0;
    return count;
}
}  // namespace

bool ViewTransition::isBlockingInteraction() {
    return blockingTransitions() > 0;
}

std::shared_ptr<ViewTransition> ViewTransition::start(Animated animated, Milliseconds duration, Steps steps) {
    std::shared_ptr<ViewTransition> transition(new ViewTransition());
    transition->completion_ = std::move(steps.completion);
    if (steps.prepare) steps.prepare();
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
        // The transition holds touches back itself, for exactly its duration.
        options.allowUserInteraction = true;
        Animation::animate(options, steps.animations);
    }
    transition->blocking_ = true;
    Window::addInteractionBlocker(&ViewTransition::isBlockingInteraction);
    ++blockingTransitions();
    // The queue holds the transition until it has finished.
    transition->task_ = MainQueue::main().postAfter(duration, [transition] { transition->finish(); });
    return transition;
}

ViewTransition::~ViewTransition() {
    if (blocking_) --blockingTransitions();
}

void ViewTransition::finishNow() {
    if (finished_) return;
    // Cancelling drops the queue's hold on this transition.
    const auto keep = shared_from_this();
    MainQueue::main().cancel(task_);
    for (const auto& weakView : views_) {
        if (auto view = weakView.lock()) Animation::removeAll(*view);
    }
    finish();
}

void ViewTransition::finish() {
    if (finished_) return;
    finished_ = true;
    if (blocking_) {
        blocking_ = false;
        --blockingTransitions();
    }
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion();
}

}  // namespace platform
