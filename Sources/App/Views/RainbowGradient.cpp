/*
 * Builds the rainbow gradient from two fixed lists, created on first use and shared by reference,
 * and inserts it at index 0 of a view's gradient layers.
 */
#include "App/Views/RainbowGradient.h"

using platform::Color;

const std::vector<Color>& RainbowGradient::colors()
{
    static const std::vector<Color> colors{Color::hex(0xFFFBDB), Color::hex(0xF1E26C), Color::hex(0xEE30FA),
                                           Color::hex(0x6D2EF1), Color::hex(0x241EC9), Color::hex(0xC2C0F8)};
    return colors;
}

const std::vector<double>& RainbowGradient::locations()
{
    // Matched by index with colors(), so both lists must keep the same length: the third colour
    // sits at 0.4.
    static const std::vector<double> locations{0, 0.2, 0.4, 0.6, 0.8, 1};
    return locations;
}

platform::GradientLayer RainbowGradient::layer(platform::Point startPoint, platform::Point endPoint)
{
    platform::GradientLayer layer;
    layer.colors = colors();
    layer.locations = locations();
    layer.startPoint = startPoint;
    layer.endPoint = endPoint;
    return layer;
}

void RainbowGradient::apply(platform::View& view, platform::Point startPoint, platform::Point endPoint)
{
    view.insertGradientLayer(layer(startPoint, endPoint), 0);
}
