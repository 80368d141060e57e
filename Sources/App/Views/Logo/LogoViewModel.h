#pragma once

#include <memory>

#include "App/Bases/BaseViewModel.h"

// The icon chooser's view model; it holds nothing of its own.
class LogoViewModel : public BaseViewModel {
public:
    [[nodiscard]] static const std::shared_ptr<LogoViewModel>& shared();
};
