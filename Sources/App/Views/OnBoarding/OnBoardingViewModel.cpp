#include "App/Views/OnBoarding/OnBoardingViewModel.h"

const std::shared_ptr<OnBoardingViewModel>& OnBoardingViewModel::shared()
{
    static const auto model = std::make_shared<OnBoardingViewModel>();
    return model;
}
