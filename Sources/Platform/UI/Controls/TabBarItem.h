#pragma once

#include <optional>
#include <string>

#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/Image.h"

namespace platform {

// What a screen shows for itself in a tab bar. A tab bar draws Automatic images as
// templates.
struct TabBarItem {
    std::string title;
    std::string imageName;          // shown while the tab is not selected
    std::string selectedImageName;  // shown while it is; empty: `imageName`
    ImageRenderingMode imageRenderingMode = ImageRenderingMode::Automatic;
    ImageRenderingMode selectedImageRenderingMode = ImageRenderingMode::Automatic;

    // Title text attributes shared by every tab bar item of the process (the item
    // appearance); nothing set means the tab bar's defaults.
    struct TitleAttributes {
        std::optional<Font> font;
        std::optional<Color> color;
    };
    static void setAppearanceTitleAttributes(std::optional<Font> font, std::optional<Color> color);
    [[nodiscard]] static const TitleAttributes& appearanceTitleAttributes();
    // Forgets the shared attributes (for tests).
    static void resetAppearance();
};

}  // namespace platform
