#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where the consent library should act as if the device were, for testing.
enum class DebugGeography { Disabled, EEA, NotEEA };

// Debug settings of a consent request; a new one sets nothing.
struct ConsentDebugSettings {
    std::vector<std::string> testDeviceIdentifiers;
    DebugGeography geography = DebugGeography::Disabled;
};

// The parameters of a consent information update.
struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<ConsentDebugSettings> debugSettings;
};

}  // namespace platform
