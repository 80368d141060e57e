/*
 * Turns colours into text and blends them component by component.
 */
#include "Platform/UI/Graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

std::string Color::hexString() const
{
    // Components outside 0 to 1 are clamped; 0.5 becomes 127.5, rounds to 128 and prints as 80.
    auto component = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    char text[32];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", component(red), component(green), component(blue));
    std::string result = text;
    if (alpha < 1.0) {
        // Three decimals at most; an opacity just short of 1 must not read as 1.
        const double shown = std::min(std::round(std::max(0.0, alpha) * 1000) / 1000, 0.999);
        // %g drops trailing zeros, so a half reads "@0.5".
        std::snprintf(text, sizeof text, "@%g", shown);
        result += text;
    }
    return result;
}

Color Color::interpolate(const Color& from, const Color& to, double progress)
{
    // Progress is not clamped: 0.2 to 0.6 gives 0.3 at 0.25, and values beyond 1 overshoot.
    auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue), mix(from.alpha, to.alpha)};
}

}  // namespace platform
