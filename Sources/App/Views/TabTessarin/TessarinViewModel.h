#pragma once

#include <memory>
#include <vector>

#include "App/Bases/BaseViewModel.h"
#include "Services/CategoryModel.h"

// The Tessarin screen's view model. It holds no pack data that anything reads: the screen
// keeps the loaded pack list itself.
class TessarinViewModel : public BaseViewModel {
public:
    // One per process, kept in platform::SharedInstances.
    [[nodiscard]] static std::shared_ptr<TessarinViewModel> shared();

    std::vector<CategoryModel> categories;
};
