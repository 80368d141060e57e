#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/Bases/BaseViewController.h"
#include "App/Views/Logo/LogoViewModel.h"
#include "App/Views/NavHeader.h"
#include "App/Views/SelectLogoButton.h"
#include "Platform/UI/Lists/CollectionView.h"

// The app icon chooser: a grid of the application's alternate icons, three to a row.
// A tap marks a tile (nothing is applied); "Select" asks the platform to switch to the
// marked icon and, once it confirms, stores the choice in `idLogo`, from which the next
// visit starts. Pushed by the settings screen.
class ListLogoViewController : public BaseViewController,
                               public platform::CollectionViewDataSource,
                               public platform::CollectionViewDelegate {
public:
    ListLogoViewController();

    [[nodiscard]] std::string typeName() const override { return "ListLogoViewController"; }

    const std::shared_ptr<NavHeader>& navHeaderView();
    const std::shared_ptr<SelectLogoButton>& changeIconButton();
    // Built in view set-up.
    std::shared_ptr<platform::CollectionView> logoCollectionView;

    // The alternate icons as registered with the platform, and their previews, in the
    // same order.
    const std::vector<std::string> appIconUseList{"AppIcon_1"};
    const std::vector<std::string> appIconShowList{"app_icon_1"};
    std::shared_ptr<LogoViewModel> viewModel;
    // The icon marked now.
    std::string iconPicked;

    [[nodiscard]] int numberOfItemsInSection(platform::CollectionView& collectionView, int section) override;
    [[nodiscard]] std::shared_ptr<platform::CollectionViewCell> cellForItemAt(platform::CollectionView& collectionView,
                                                                              platform::IndexPath indexPath) override;
    void didSelectItemAt(platform::CollectionView& collectionView, platform::IndexPath indexPath) override;
    [[nodiscard]] std::optional<platform::Size> sizeForItemAt(platform::CollectionView& collectionView,
                                                              platform::IndexPath indexPath) override;

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    void markInitialIcon();
    void applyPickedIcon();

    std::shared_ptr<NavHeader> navHeaderView_;
    std::shared_ptr<SelectLogoButton> changeIconButton_;
};
