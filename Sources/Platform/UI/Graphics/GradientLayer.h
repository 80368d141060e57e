#pragma once

#include <optional>
#include <vector>

#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

// A linear gradient drawn under a view's content, after its background colour.
// Start and end points are in the unit square of the layer's frame.
struct GradientLayer {
    std::vector<Color> colors;
    std::vector<double> locations;  // one per colour, from 0 to 1; empty means evenly spread
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};
    // In the view's bounds coordinates; nothing means the whole bounds.
    std::optional<Rect> frame;
    friend bool operator==(const GradientLayer&, const GradientLayer&) = default;
};

}  // namespace platform
