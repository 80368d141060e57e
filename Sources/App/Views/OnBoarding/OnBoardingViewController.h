#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "App/Bases/BaseViewController.h"
#include "App/Views/OnBoarding/OnBoardingViewModel.h"
#include "App/Views/OnBoarding/OnboardingModel.h"
#include "Platform/UI/Lists/CollectionView.h"

// The first-run pages from "data_onboarding", one per screen, stepped through with a
// single "Continue" button (the pages cannot be swiped). Presses one and two move to
// pages two and three; press three ends the onboarding, so pages beyond the third are
// never shown.
//
// With fewer than three pages loaded (a missing or malformed file leaves none), a press
// on the last loaded page ends the onboarding, and so does the first press when no page
// loaded: the user always reaches the home.
//
// The end stores "isFirstLaunch" as false and replaces the whole navigation stack with
// a new home, shown as an animated push; nothing leads back to the onboarding or the
// root screen. It happens once, whatever is tapped afterwards.
class OnBoardingViewController : public BaseViewController, public platform::CollectionViewDataSource {
public:
    OnBoardingViewController();
    ~OnBoardingViewController() override;

    [[nodiscard]] std::string typeName() const override { return "OnBoardingViewController"; }

    const std::shared_ptr<platform::Button>& continueButton();
    // Built in the view set-up.
    std::shared_ptr<platform::CollectionView> obColectionView;
    // The page on screen, counted from 1.
    int obNumber = 1;
    // The page on screen, counted from 0.
    int currentIndex = 0;
    std::vector<OnboardingModel> onboardings;
    std::shared_ptr<OnBoardingViewModel> viewModel = OnBoardingViewModel::shared();

    // The home the end of the onboarding shows; a new TabBarViewController unless replaced.
    std::function<std::shared_ptr<platform::ViewController>()> makeHome;

    [[nodiscard]] int numberOfItemsInSection(platform::CollectionView& collectionView, int section) override;
    [[nodiscard]] std::shared_ptr<platform::CollectionViewCell> cellForItemAt(platform::CollectionView& collectionView,
                                                                              platform::IndexPath indexPath) override;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    void continuePressed();
    void finish();

    std::shared_ptr<platform::Button> continueButton_;
    bool finished_ = false;
};
