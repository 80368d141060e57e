#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An sRGB colour with components from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    friend bool operator==(const Color&, const Color&) = default;

    // 0xRRGGBB with an opacity.
    [[nodiscard]] static Color hex(std::uint32_t rgb, double alpha = 1.0)
    {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
    }
    [[nodiscard]] static Color clear() { return {0, 0, 0, 0}; }
    [[nodiscard]] static Color white() { return {1, 1, 1, 1}; }
    [[nodiscard]] static Color black() { return {0, 0, 0, 1}; }

    [[nodiscard]] Color withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
    [[nodiscard]] bool isClear() const { return alpha <= 0; }

    // "#RRGGBB", followed by "@A" when the opacity is below 1 ("#FFFFFF@0.5").
    [[nodiscard]] std::string hexString() const;

    // Linear interpolation between two colours, for animations.
    [[nodiscard]] static Color interpolate(const Color& from, const Color& to, double progress);
};

}  // namespace platform
