#pragma once

#include <functional>

#include "Platform/UI/Controls/TabBarItem.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/Image.h"

namespace platform {

// One item of a TabBar: its image (kImageSize points, centred near the top) above its
// title. Its accessibility identifier is the item's title, so the automation driver
// finds it by that.
class TabBarButton : public View {
public:
    static constexpr double kImageSize = 28;
    static constexpr double kDefaultTitleSize = 10;

    explicit TabBarButton(TabBarItem item);
    [[nodiscard]] std::string typeName() const override { return "TabBarButton"; }

    [[nodiscard]] const TabBarItem& item() const { return item_; }
    [[nodiscard]] const std::string& title() const { return item_.title; }
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void setTintColors(const Color& selected, const Color& unselected);

    // The image for the current state, with the rendering mode it is drawn in.
    [[nodiscard]] const Image& currentImage() const { return selected_ ? selectedImage_ : image_; }
    [[nodiscard]] const std::string& currentImageName() const;
    // The tint the current image is drawn with; nothing for an original image.
    [[nodiscard]] std::optional<Color> currentImageTint() const;
    [[nodiscard]] Color currentTitleColor() const;
    [[nodiscard]] Font titleFont() const;

    // Runs when a touch that began on the button ends inside it.
    std::function<void()> onTap;
    // A tap that a key stands for: runs `onTap` when a touch could reach the button
    // (View::isReachableByTouch). Answers whether it did.
    bool performTap();

    void drawContent(GraphicsContext& context) const override;
    void touchesEnded(const Touch& touch) override;

protected:
    [[nodiscard]] AccessibilityRole defaultAccessibilityRole() const override { return AccessibilityRole::PageTab; }
    [[nodiscard]] std::string defaultAccessibilityLabel() const override { return item_.title; }
    [[nodiscard]] AccessibilityTraits defaultAccessibilityTraits() const override
    {
        return selected_ ? AccessibilityTraits::Checked : AccessibilityTraits::None;
    }

private:
    TabBarItem item_;
    Image image_;
    Image selectedImage_;
    bool selected_ = false;
    Color selectedTint_;
    Color unselectedTint_;
};

}  // namespace platform
