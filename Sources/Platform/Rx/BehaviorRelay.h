#pragma once

#include <optional>
#include <utility>

#include "Platform/Rx/Relay.h"

namespace platform {

// A relay that holds its latest value: `accept` makes a value the current one and
// delivers it; each new subscriber receives the current value synchronously, inside
// `subscribe`, then each value accepted after it.
template <class T>
class BehaviorRelay : public Relay<T> {
public:
    explicit BehaviorRelay(T initial) : Relay<T>(std::optional<T>(std::in_place, std::move(initial))) {}

    [[nodiscard]] T value() const { return this->core().value(); }
};

}  // namespace platform
