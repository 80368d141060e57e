#pragma once

#include <functional>

namespace platform {

class DisposeBag;

// The handle of one subscription. Move-only.
//
// Destroying a Disposable does NOT end the subscription: it lives until `dispose` is
// called or the DisposeBag it was moved into is released. Dropping the handle of a
// stream that never completes therefore keeps its listener for the whole process.
class Disposable {
public:
    // Holds nothing; disposing it does nothing.
    Disposable() = default;

    // `onDispose` runs once, at the first `dispose`.
    explicit Disposable(std::function<void()> onDispose);

    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    Disposable(Disposable&& other) noexcept;
    // Takes over `other`'s subscription; the one held before is NOT ended.
    Disposable& operator=(Disposable&& other) noexcept;
    ~Disposable() = default;

    // Ends the subscription. Idempotent; safe to call from inside the subscription's
    // own callbacks.
    void dispose();

    // True once there is nothing left to end: after `dispose`, for an empty handle and
    // for one that was moved from.
    [[nodiscard]] bool isDisposed() const { return !onDispose_; }

    // Hands the subscription to `bag`, which ends it when the bag is released.
    void disposed(DisposeBag& bag) &&;

private:
    std::function<void()> onDispose_;
};

}  // namespace platform
