#pragma once

#include <memory>

#include "App/Views/PackSelectionViewController.h"
#include "App/Views/TabZarvish/ZarvishViewModel.h"

// The pack selection screen of the Zarvish statement mode, the home's first tab. Its
// first appearance requests no interstitial: it starts the interstitial time gate (when
// no interstitial time is stored yet) and, while the remote rating configuration's home
// prompt is on and "isFirstShowPopUp" is still true, asks the platform for a store
// review once. Every later appearance requests an interstitial.
class ZarvishViewController : public PackSelectionViewController {
public:
    ZarvishViewController();

    [[nodiscard]] std::string typeName() const override { return "ZarvishViewController"; }

    std::shared_ptr<ZarvishViewModel> viewModel = ZarvishViewModel::shared();
    // Becomes true at the first appearance.
    bool isCanShowInter = false;

protected:
    void viewDidAppear(bool animated) override;

private:
    void requestReviewIfFirstShow();
};
