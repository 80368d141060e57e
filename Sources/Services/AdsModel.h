#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/StrictJson.h"

// The stored interstitial pacing record.
struct AdsModel {
    // Whole seconds since 1970 of the last interstitial presented; 0 means none yet.
    std::int64_t interstitialLastTime = 0;

    friend bool operator==(const AdsModel&, const AdsModel&) = default;

    [[nodiscard]] static AdsModel decode(const platform::JsonReader& reader);
    [[nodiscard]] nlohmann::json encode() const;
};
