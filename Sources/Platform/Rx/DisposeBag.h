#pragma once

#include <vector>

#include "Platform/Rx/Disposable.h"

namespace platform {

// Owns subscriptions and ends all of them when it is released (destroyed, or replaced
// by move-assignment). Non-copyable, movable.
class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    DisposeBag(DisposeBag&& other) noexcept;
    // Ends the subscriptions held so far, then takes over `other`'s.
    DisposeBag& operator=(DisposeBag&& other) noexcept;
    ~DisposeBag();

    void insert(Disposable disposable);

    [[nodiscard]] std::size_t size() const { return disposables_.size(); }

private:
    void disposeAll();

    std::vector<Disposable> disposables_;
};

}  // namespace platform
