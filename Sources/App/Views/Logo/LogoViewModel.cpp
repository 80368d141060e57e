#include "App/Views/Logo/LogoViewModel.h"

const std::shared_ptr<LogoViewModel>& LogoViewModel::shared()
{
    static const auto model = std::make_shared<LogoViewModel>();
    return model;
}
