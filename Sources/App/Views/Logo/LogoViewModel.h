#pragma once

#include <memory>

#include "App/Bases/BaseViewModel.h"

// The icon chooser's view model; it holds nothing of its own.
class LogoViewModel : public BaseViewModel {
public:
    // One per process, kept in platform::SharedInstances.
    [[nodiscard]] static std::shared_ptr<LogoViewModel> shared();
};
