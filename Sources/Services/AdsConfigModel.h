#pragma once

#include <cstdint>
#include <string>

#include "Platform/Foundation/StrictJson.h"

struct InterstitalAdModel {
    bool enable = false;
    std::int64_t time = 0;   // minimum seconds between two time-gated interstitials
    std::int64_t count = 0;  // the card screen offers one each time its counter is a multiple of this
    friend bool operator==(const InterstitalAdModel&, const InterstitalAdModel&) = default;
};

struct BannerAdModel {
    bool enable = false;
    friend bool operator==(const BannerAdModel&, const BannerAdModel&) = default;
};

struct RewardedAdModel {
    bool enable = false;
    friend bool operator==(const RewardedAdModel&, const RewardedAdModel&) = default;
};

// The remote "ads_config" value. Every member is required.
struct AdsConfigModel {
    InterstitalAdModel interstital;
    BannerAdModel banner;
    RewardedAdModel rewarded;

    friend bool operator==(const AdsConfigModel&, const AdsConfigModel&) = default;

    [[nodiscard]] static AdsConfigModel decode(const platform::JsonReader& reader);
    [[nodiscard]] std::string description() const;
};
