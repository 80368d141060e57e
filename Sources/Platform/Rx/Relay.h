#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/RelayCore.h"

namespace platform {

// What every relay offers: a stream that never completes, fed by `accept`. Each accepted
// value is delivered synchronously on the thread that accepts it, to the subscribers in
// subscription order. A subscriber may dispose itself or subscribe others during a
// delivery; a value accepted from inside a delivery is delivered after the current one
// has reached every subscriber. The observables and subscriptions made from a relay stay
// valid after the relay object is destroyed. Non-copyable; BehaviorRelay and
// PublishRelay are the relays.
template <class T>
class Relay {
public:
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    void accept(T value) { core_->accept(std::move(value)); }

    [[nodiscard]] Observable<T> asObservable() const { return core_->asObservable(); }

    // Shorthand for asObservable().subscribe(...). A relay never calls `onCompleted`.
    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onNext,
                                       std::function<void()> onCompleted = {}) const
    {
        return asObservable().subscribe(std::move(onNext), std::move(onCompleted));
    }

protected:
    // With `replayed`, the relay replays its latest value to each new subscriber.
    explicit Relay(std::optional<T> replayed) : core_(RelayCore<T>::make(std::move(replayed))) {}
    ~Relay() = default;

    [[nodiscard]] const RelayCore<T>& core() const { return *core_; }

private:
    std::shared_ptr<RelayCore<T>> core_;
};

}  // namespace platform
