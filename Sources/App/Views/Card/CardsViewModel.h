#pragma once

#include <memory>

#include "App/Bases/BaseViewModel.h"

// The card screen's view model; it carries no state or behaviour.
class CardsViewModel : public BaseViewModel {
public:
    // One per process, kept in platform::SharedInstances.
    [[nodiscard]] static std::shared_ptr<CardsViewModel> shared();
};
