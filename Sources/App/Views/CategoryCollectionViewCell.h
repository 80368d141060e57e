#pragma once

#include <memory>
#include <optional>

#include "App/Bases/BaseCollectionViewCell.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Services/CategoryModel.h"
#include "Services/UserDefaultService.h"

// The tile of one pack in a pack grid: picture, badge, name and card count on a dark
// body, with a selected look (a rainbow border and a check mark) and an unselected one
// (a thin half-white border). Which look applies is the screen's decision; the tile
// only renders it, independently of the collection view's own item selection.
class CategoryCollectionViewCell : public BaseCollectionViewCell {
public:
    CategoryCollectionViewCell();

    [[nodiscard]] std::string typeName() const override { return "CategoryCollectionViewCell"; }
    // Stores `category`, recounts its cards (every entry of its `data`, read again) and
    // fills picture, badge, name and count.
    void configure(const CategoryModel& category);
    void showSelected();
    void showUnselected();
    [[nodiscard]] bool isShowingSelected() const { return showingSelected_; }

    void layoutSubviews() override;

    const std::shared_ptr<platform::View> gradientView = std::make_shared<platform::View>();
    const std::shared_ptr<platform::View> containerView = std::make_shared<platform::View>();
    const std::shared_ptr<platform::ImageView> thumbMainImage = std::make_shared<platform::ImageView>();
    const std::shared_ptr<platform::ImageView> iconImage = std::make_shared<platform::ImageView>();
    const std::shared_ptr<platform::ImageView> iconHotContentImage = std::make_shared<platform::ImageView>();
    const std::shared_ptr<platform::Label> nameLabel = std::make_shared<platform::Label>();
    const std::shared_ptr<platform::Label> numberCardsLabel = std::make_shared<platform::Label>();
    const std::shared_ptr<platform::ImageView> iIconImage = std::make_shared<platform::ImageView>();
    // In the picture's place for a pack without one (a pack of the player's own): the
    // first character of its name on a colour chosen by the name.
    const std::shared_ptr<platform::View> letterIconView = std::make_shared<platform::View>();
    const std::shared_ptr<platform::Label> letterLabel = std::make_shared<platform::Label>();
    UserDefaultService& userDefauts;
    // The pack's card count as last computed; 0 before the first configuration.
    int numberCard = 0;
    std::optional<CategoryModel> category;

protected:
    // To assistive tools a tile is a toggle named after its pack and card count, on
    // while it shows the selected look.
    [[nodiscard]] platform::AccessibilityRole defaultAccessibilityRole() const override
    {
        return platform::AccessibilityRole::ToggleButton;
    }
    [[nodiscard]] std::string defaultAccessibilityLabel() const override;
    [[nodiscard]] platform::AccessibilityTraits defaultAccessibilityTraits() const override
    {
        return showingSelected_ ? platform::AccessibilityTraits::Checked : platform::AccessibilityTraits::None;
    }

private:
    void setContainerInset(double inset);

    std::vector<platform::Constraint> containerInsets_;  // top, leading, trailing, bottom
    bool showingSelected_ = false;
};
