/*
 * Hands the process-wide store a factory for the view model instead of keeping a static here.
 */
#include "App/Views/Setting/SettingViewModel.h"

#include "Platform/Foundation/SharedInstances.h"

std::shared_ptr<SettingViewModel> SettingViewModel::shared()
{
    return platform::SharedInstances::getShared<SettingViewModel>([] { return std::make_shared<SettingViewModel>(); });
}
