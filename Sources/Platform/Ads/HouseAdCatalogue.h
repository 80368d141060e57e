#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Ads/AdFormat.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

// The embedded house-ads catalogue (`Ads/catalogue.json` of the bundle):
//
//   {"ad_units": [{"id": "house-banner", "creatives": [{"id": "...", "format": "banner",
//     "image": "<name of Ads/<name>.svg or .png>", "headline": "...", "call_to_action": "...",
//     "click_through": "https://...", "weight": 3}]}]}
//
// Decoded strictly: every member listed is required; a weight is a positive integer, a
// format one of "banner", "interstitial", "app_open", an image a plain file name, a
// click-through an http(s) address.
class HouseAdCatalogue {
public:
    struct Creative {
        std::string id;
        AdFormat format = AdFormat::Banner;
        std::string image;
        std::string headline;
        std::string callToAction;
        std::string clickThrough;
        std::int64_t weight = 1;
    };

    [[nodiscard]] static HouseAdCatalogue decode(const JsonReader& reader);
    // Reads and decodes a catalogue file.
    [[nodiscard]] static Decoded<HouseAdCatalogue> read(const std::filesystem::path& file);

    // The creatives of `adUnitId` in `format`, in catalogue order; empty for a unit the
    // catalogue does not know.
    [[nodiscard]] std::vector<const Creative*> creatives(const std::string& adUnitId, AdFormat format) const;
    [[nodiscard]] bool knowsUnit(const std::string& adUnitId) const { return units_.contains(adUnitId); }

    // Picks one of `candidates` by weight; `roll` is uniform in [0, 1).
    [[nodiscard]] static const Creative* pick(const std::vector<const Creative*>& candidates, double roll);

private:
    std::map<std::string, std::vector<Creative>> units_;
};

}  // namespace platform
