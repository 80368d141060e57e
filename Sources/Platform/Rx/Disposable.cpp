#include "Platform/Rx/Disposable.h"

#include <utility>

#include "Platform/Rx/DisposeBag.h"

namespace platform {

Disposable::Disposable(std::function<void()> onDispose) : onDispose_(std::move(onDispose)) {}

Disposable::Disposable(Disposable&& other) noexcept : onDispose_(std::exchange(other.onDispose_, nullptr)) {}

Disposable& Disposable::operator=(Disposable&& other) noexcept
{
    if (this != &other) onDispose_ = std::exchange(other.onDispose_, nullptr);
    return *this;
}

void Disposable::dispose()
{
    // Taken out first so that a dispose from inside `onDispose` finds nothing to run.
    auto onDispose = std::exchange(onDispose_, nullptr);
    if (onDispose) onDispose();
}

void Disposable::disposed(DisposeBag& bag) &&
{
    bag.insert(std::move(*this));
}

}  // namespace platform
