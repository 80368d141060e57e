/*
 * Converts ad formats to names and back. The reverse lookup compares against adFormatName(), so
 * the spellings live in one place.
 */
#include "Platform/Ads/AdFormat.h"

namespace platform {

std::string_view adFormatName(AdFormat format)
{
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::AppOpen:
            return "app_open";
    }
    return "banner";
}

std::optional<AdFormat> adFormatNamed(std::string_view name)
{
    // A new format must be added to this list too, or its name will not be found.
    for (const AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::AppOpen}) {
        if (adFormatName(format) == name) return format;
    }
    return std::nullopt;
}

}  // namespace platform
