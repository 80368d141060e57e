/*
 * Hands platform::SharedInstances the factory with which it builds the one shared view model.
 */
#include "App/Views/OnBoarding/OnBoardingViewModel.h"

#include "Platform/Foundation/SharedInstances.h"

std::shared_ptr<OnBoardingViewModel> OnBoardingViewModel::shared()
{
    return platform::SharedInstances::getShared<OnBoardingViewModel>(
        [] { return std::make_shared<OnBoardingViewModel>(); });
}
