#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "Platform/Rx/Observer.h"

namespace platform {

template <class T>
class OneShot;

// The producer's end of one OneShot subscription. Copies share it; it may be kept and
// called later, from any thread. Only the first `deliver` or `complete` counts; once the
// subscriber has disposed nothing reaches it.
template <class T>
class OneShotResolver {
public:
    // Delivers `value`, then completes.
    void deliver(T value) const
    {
        if (state_->resolved.exchange(true)) return;
        state_->observer.onNext(value);
        state_->observer.onCompleted();
    }

    // Completes without a value.
    void complete() const
    {
        if (state_->resolved.exchange(true)) return;
        state_->observer.onCompleted();
    }

private:
    friend class OneShot<T>;

    struct State {
        explicit State(Observer<T> observer) : observer(std::move(observer)) {}
        Observer<T> observer;
        std::atomic<bool> resolved = false;
    };

    explicit OneShotResolver(Observer<T> observer) : state_(std::make_shared<State>(std::move(observer))) {}

    std::shared_ptr<State> state_;
};

}  // namespace platform
