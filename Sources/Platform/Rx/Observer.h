#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform/Rx/Disposable.h"

namespace platform {

template <class T>
class Observable;

// The receiving end of one subscription, handed to the producer of an Observable made
// with `Observable<T>::create`. Copies share the subscription.
//
// Once `onCompleted` has been called or the subscriber has disposed, every further call
// does nothing, so a producer may keep an Observer and call it late. The calls may come
// from any thread; the subscriber's callbacks run on the calling thread.
template <class T>
class Observer {
public:
    void onNext(const T& value) const
    {
        if (auto callbacks = state_->callbacksNow()) callbacks->onNext(value);
    }

    // Ends the subscription: the subscriber's completion runs, then the producer's
    // Disposable is disposed.
    void onCompleted() const
    {
        auto [callbacks, upstream] = state_->stop();
        if (callbacks && callbacks->onCompleted) callbacks->onCompleted();
        upstream.dispose();
    }

    // True once the subscription has completed or been disposed.
    [[nodiscard]] bool isStopped() const { return state_->callbacksNow() == nullptr; }

private:
    friend class Observable<T>;

    struct Callbacks {
        std::function<void(const T&)> onNext;
        std::function<void()> onCompleted;
    };

    class State {
    public:
        explicit State(Callbacks callbacks) : callbacks_(std::make_shared<Callbacks>(std::move(callbacks))) {}

        // A copy held by the caller keeps the callbacks alive through a call during which
        // the subscriber disposes.
        std::shared_ptr<Callbacks> callbacksNow() const
        {
            std::lock_guard lock(mutex_);
            return callbacks_;
        }

        // Takes the callbacks and the producer's Disposable out; the caller runs or drops
        // them outside the lock, since either may reach back into this subscription.
        std::pair<std::shared_ptr<Callbacks>, Disposable> stop()
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            return {std::exchange(callbacks_, nullptr), std::move(upstream_)};
        }

        // Keeps the producer's Disposable; disposes it at once if the subscription ended
        // while the producer was still subscribing.
        void attach(Disposable upstream)
        {
            {
                std::lock_guard lock(mutex_);
                if (!stopped_) {
                    upstream_ = std::move(upstream);
                    return;
                }
            }
            upstream.dispose();
        }

        void dispose()
        {
            auto [callbacks, upstream] = stop();
            upstream.dispose();
        }

    private:
        mutable std::mutex mutex_;
        std::shared_ptr<Callbacks> callbacks_;
        Disposable upstream_;
        bool stopped_ = false;
    };

    explicit Observer(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

}  // namespace platform
