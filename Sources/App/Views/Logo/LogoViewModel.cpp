/*
 * Supplies the icon chooser's view model through the shared registry, along with its factory.
 */
#include "App/Views/Logo/LogoViewModel.h"

#include "Platform/Foundation/SharedInstances.h"

std::shared_ptr<LogoViewModel> LogoViewModel::shared()
{
    return platform::SharedInstances::getShared<LogoViewModel>([] { return std::make_shared<LogoViewModel>(); });
}
