#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

// A phone the host shows: its screen in points and the layout margins that keep
// content clear of the status area and the home indicator.
struct DevicePreset {
    std::string name;
    Size size;
    double topMargin = 0;
    double bottomMargin = 0;

    [[nodiscard]] static const std::vector<DevicePreset>& all();
    [[nodiscard]] static std::optional<DevicePreset> named(std::string_view name);
    [[nodiscard]] static const DevicePreset& defaultPreset();  // "tall"
};

// The screen of the device being shown. Main thread only.
class Screen {
public:
    [[nodiscard]] static const Screen& main();
    static void setDevice(const DevicePreset& preset);

    [[nodiscard]] const DevicePreset& device() const { return device_; }
    [[nodiscard]] Rect bounds() const { return {0, 0, device_.size.width, device_.size.height}; }
    [[nodiscard]] EdgeInsets layoutMargins() const { return {device_.topMargin, 0, device_.bottomMargin, 0}; }

    // s(x): a length designed for a screen 393 points wide, scaled to this one.
    [[nodiscard]] double scaled(double length) const { return length * device_.size.width / 393.0; }
    // A tall screen is narrower than 375 by 667 in proportion.
    [[nodiscard]] bool isTall() const { return device_.size.width / device_.size.height < 375.0 / 667.0; }

private:
    explicit Screen(DevicePreset device) : device_(std::move(device)) {}
    DevicePreset device_;
};

// s(x) on the main screen.
[[nodiscard]] inline double scaled(double length)
{
    return Screen::main().scaled(length);
}

}  // namespace platform
