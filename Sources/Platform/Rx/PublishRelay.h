#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/RelayCore.h"

namespace platform {

// A hot stream without replay that never completes: each accepted value is delivered
// synchronously on the accepting thread to the current subscribers, in subscription
// order. Reentrancy and lifetime as for BehaviorRelay. Non-copyable.
template <class T>
class PublishRelay {
public:
    PublishRelay() : core_(RelayCore<T>::make(std::nullopt)) {}
    PublishRelay(const PublishRelay&) = delete;
    PublishRelay& operator=(const PublishRelay&) = delete;

    void accept(T value) { core_->accept(std::move(value)); }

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
