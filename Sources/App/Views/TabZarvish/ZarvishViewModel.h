#pragma once

#include <memory>
#include <vector>

#include "App/Bases/BaseViewModel.h"
#include "Services/CategoryModel.h"

// The Zarvish screen's view model. It holds no pack data that anything reads: the screen
// keeps the loaded pack list itself.
class ZarvishViewModel : public BaseViewModel {
public:
    // One per process, kept in platform::SharedInstances.
    [[nodiscard]] static std::shared_ptr<ZarvishViewModel> shared();

    std::vector<CategoryModel> categories;
};
