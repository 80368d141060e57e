#pragma once

#include <functional>
#include <string>
#include <variant>

#include "Platform/Ads/AdCreative.h"
#include "Platform/Ads/AdError.h"
#include "Platform/Ads/AdFormat.h"

namespace platform {

// What one load asks of a source.
struct AdLoadRequest {
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    // Requests that must not use a personal profile (no consent given).
    bool nonPersonalized = true;
};

using AdLoadResult = std::variant<AdCreative, AdError>;

// A place ads come from. `load` never answers inside the call: the completion runs later
// on the main queue, exactly once. Main thread only.
class AdSource {
public:
    using Completion = std::function<void(AdLoadResult)>;

    virtual ~AdSource() = default;
    virtual void load(const AdLoadRequest& request, Completion completion) = 0;
};

}  // namespace platform
