#pragma once

#include <memory>

#include "App/Bases/BaseViewModel.h"

// The onboarding's view model; it carries no behaviour.
class OnBoardingViewModel : public BaseViewModel {
public:
    // One per process, kept in platform::SharedInstances.
    [[nodiscard]] static std::shared_ptr<OnBoardingViewModel> shared();
};
