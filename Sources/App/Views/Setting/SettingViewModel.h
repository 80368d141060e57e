#pragma once

#include <memory>

#include "App/Bases/BaseViewModel.h"

// The settings screen's view model; it holds nothing of its own.
class SettingViewModel : public BaseViewModel {
public:
    // One per process, kept in platform::SharedInstances.
    [[nodiscard]] static std::shared_ptr<SettingViewModel> shared();
};
