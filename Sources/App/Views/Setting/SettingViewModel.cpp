#include "App/Views/Setting/SettingViewModel.h"

const std::shared_ptr<SettingViewModel>& SettingViewModel::shared()
{
    static const auto model = std::make_shared<SettingViewModel>();
    return model;
}
