#pragma once

#include <memory>

#include "App/Views/PackSelectionViewController.h"
#include "App/Views/TabTessarin/TessarinViewModel.h"

// The pack selection screen of the Tessarin question mode, the home's second tab. Every
// appearance, the first included, requests an interstitial.
class TessarinViewController : public PackSelectionViewController {
public:
    TessarinViewController();

    [[nodiscard]] std::string typeName() const override { return "TessarinViewController"; }

    std::shared_ptr<TessarinViewModel> viewModel = TessarinViewModel::shared();

protected:
    void viewDidAppear(bool animated) override;
};
