#pragma once

#include <string>
#include <vector>

#include "Platform/Ads/AdFormat.h"
#include "Platform/UI/Graphics/Image.h"

namespace platform {

// Where a creative came from: the embedded catalogue or an ad server.
enum class AdOrigin { House, AdServer };

// One loaded ad, ready to show: its picture (decoded), texts, the address a tap opens and
// the trackers of the ad server (house ads report to the analytics client instead).
struct AdCreative {
    AdFormat format = AdFormat::Banner;
    AdOrigin origin = AdOrigin::House;
    std::string adUnitId;
    std::string creativeId;
    Image image;
    std::string headline;
    std::string callToAction;
    // An http(s) address, or empty for a creative without one.
    std::string clickThrough;
    std::vector<std::string> impressionTrackers;
    std::vector<std::string> clickTrackers;
};

}  // namespace platform
