// VAST answers of an ad server, as the ads SDK reads them: the VAST parser on Qt's XML
// reader, then the address checks of every address it finds.
#include "FuzzSupport.h"
#include "Platform/Ads/AdUrl.h"
#include "Platform/Ads/VastParser.h"
#include "Platform/Foundation/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    const auto parsed = platform::VastParser::parse(fuzzing::text(data, size));
    if (const auto* document = std::get_if<platform::VastDocument>(&parsed)) {
        for (const auto& ad : document->ads) {
            (void)platform::isWebAddress(ad.adTagUri);
            for (const auto& address : ad.errors) (void)platform::isWebAddress(platform::withErrorCode(address, 303));
            for (const auto& resource : ad.resources) (void)platform::isWebAddress(resource.uri);
        }
    }
    return 0;
}
