#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/RelayCore.h"

namespace platform {

// A stream that holds its latest value and never completes.
//
// Each new subscriber receives the current value synchronously, inside `subscribe`;
// then each accepted value is delivered synchronously on the thread that accepts it, to
// the subscribers in subscription order. A subscriber may dispose itself or subscribe
// others during a delivery; a value accepted from inside a delivery is delivered after
// the current one has reached every subscriber. The observables and subscriptions made
// from a relay stay valid after the relay object is destroyed. Non-copyable.
template <class T>
class BehaviorRelay {
public:
    explicit BehaviorRelay(T initial) : core_(RelayCore<T>::make(std::optional<T>(std::in_place, std::move(initial))))
    {
    }
    BehaviorRelay(const BehaviorRelay&) = delete;
    BehaviorRelay& operator=(const BehaviorRelay&) = delete;

    // Makes `value` the current value and delivers it.
    void accept(T value) { core_->accept(std::move(value)); }

    [[nodiscard]] T value() const { return core_->value(); }

    [[nodiscard]] Observable<T> asObservable() const { return core_->asObservable(); }

    // Shorthand for asObservable().subscribe(...). A relay never calls `onCompleted`.
    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onNext,
                                       std::function<void()> onCompleted = {}) const
    {
        return asObservable().subscribe(std::move(onNext), std::move(onCompleted));
    }

private:
    std::shared_ptr<RelayCore<T>> core_;
};

}  // namespace platform
