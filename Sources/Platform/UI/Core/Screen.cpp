/*
 * Keeps a fixed table of device presets and one current screen, built from the first preset on
 * first use unless a device was set before. Setting a device replaces that screen object.
 */
#include "Platform/UI/Core/Screen.h"

namespace platform {

const std::vector<DevicePreset>& DevicePreset::all()
{
    static const std::vector<DevicePreset> presets{
        {"tall", {393, 852}, 59, 34},
        {"compact", {375, 667}, 20, 0},
    };
    return presets;
}

std::optional<DevicePreset> DevicePreset::named(std::string_view name)
{
    for (const auto& preset : all()) {
        if (preset.name == name) return preset;
    }
    return std::nullopt;
}

const DevicePreset& DevicePreset::defaultPreset()
{
    return all().front();
}

namespace {
Screen*& mainScreen()
{
    static Screen* screen = nullptr;
    return screen;
}
}  // namespace

const Screen& Screen::main()
{
    if (!mainScreen()) mainScreen() = new Screen(DevicePreset::defaultPreset());
    return *mainScreen();
}

void Screen::setDevice(const DevicePreset& preset)
{
    // A reference returned earlier by main() dangles from here on, so fetch it again. Before first
    // use the pointer is null and delete does nothing.
    delete mainScreen();
    mainScreen() = new Screen(preset);
}

}  // namespace platform
