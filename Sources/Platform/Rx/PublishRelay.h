#pragma once

#include <optional>

#include "Platform/Rx/Relay.h"

namespace platform {

// A relay without replay: each accepted value reaches the subscribers of that moment.
template <class T>
class PublishRelay : public Relay<T> {
public:
    PublishRelay() : Relay<T>(std::nullopt) {}
};

}  // namespace platform
