#pragma once

#include <optional>
#include <string_view>

#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

// The kinds of ad the SDK serves.
enum class AdFormat { Banner, Interstitial, AppOpen };

// "banner", "interstitial", "app_open": the names the catalogue, the ad server request and
// the automation driver use.
[[nodiscard]] std::string_view adFormatName(AdFormat format);
[[nodiscard]] std::optional<AdFormat> adFormatNamed(std::string_view name);

// The standard banner size in points.
inline constexpr Size kAdSizeBanner{320, 50};

}  // namespace platform
