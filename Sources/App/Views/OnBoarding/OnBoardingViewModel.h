#pragma once

#include <memory>

#include "App/Bases/BaseViewModel.h"

// The onboarding's view model; it carries no behaviour.
class OnBoardingViewModel : public BaseViewModel {
public:
    [[nodiscard]] static const std::shared_ptr<OnBoardingViewModel>& shared();
};
