#pragma once

#include <vector>

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/GradientLayer.h"

// The application's rainbow accent: a linear gradient through six colours, #FFFBDB,
// #F1E26C, #EE30FA, #6D2EF1, #241EC9 and #C2C0F8, at 0, 0.2, 0.4, 0.6, 0.8 and 1.
class RainbowGradient {
public:
    [[nodiscard]] static const std::vector<platform::Color>& colors();
    [[nodiscard]] static const std::vector<double>& locations();

    // The gradient covering a view's bounds, from `startPoint` to `endPoint` in the unit
    // square of the view.
    [[nodiscard]] static platform::GradientLayer layer(platform::Point startPoint, platform::Point endPoint);

    // Inserts the gradient as `view`'s bottom-most gradient layer.
    static void apply(platform::View& view, platform::Point startPoint, platform::Point endPoint);
};
