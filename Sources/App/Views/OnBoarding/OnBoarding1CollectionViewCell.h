#pragma once

#include <memory>
#include <vector>

#include "App/Bases/BaseCollectionViewCell.h"
#include "App/Views/CustomLabel.h"
#include "App/Views/OnBoarding/OnboardingModel.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Layout/Constraint.h"

// One onboarding page: a picture, a small title and a large outlined headline over it.
// The picture has two layouts: full width (the first) or inset from the sides (the
// page's `isCell2`).
class OnBoarding1CollectionViewCell : public BaseCollectionViewCell {
public:
    OnBoarding1CollectionViewCell();

    [[nodiscard]] std::string typeName() const override { return "OnBoarding1CollectionViewCell"; }

    void configure(const OnboardingModel& page);
    // Whether the picture has the second layout.
    [[nodiscard]] bool usesSecondLayout() const { return secondLayout_; }

    const std::shared_ptr<platform::ImageView> backgroundImage = std::make_shared<platform::ImageView>();
    const std::shared_ptr<platform::Label> titleLabel = std::make_shared<platform::Label>();
    const std::shared_ptr<CustomLabel> strokeTextLabel = std::make_shared<CustomLabel>();

private:
    void useSecondLayout(bool second);

    std::vector<platform::Constraint> firstLayout_;
    std::vector<platform::Constraint> secondLayoutConstraints_;
    bool secondLayout_ = false;
};
