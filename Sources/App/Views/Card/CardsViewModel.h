#pragma once

#include <memory>

#include "App/Bases/BaseViewModel.h"

// The card screen's view model; it carries no state or behaviour.
class CardsViewModel : public BaseViewModel {
public:
    [[nodiscard]] static const std::shared_ptr<CardsViewModel>& shared();
};
