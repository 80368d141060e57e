// VAST answers of an ad server, as the ads SDK reads them: the XML reader token by token,
// then the VAST parser and the address checks of every address it finds.
#include "FuzzSupport.h"
#include "Platform/Ads/AdUrl.h"
#include "Platform/Ads/VastParser.h"
#include "Platform/Ads/XmlPullReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    const auto xml = fuzzing::text(data, size);
    platform::XmlPullReader reader(xml);
    for (auto token = reader.next();
         token != platform::XmlPullReader::Token::EndOfDocument && token != platform::XmlPullReader::Token::Error;
         token = reader.next()) {
        if (token == platform::XmlPullReader::Token::StartElement) (void)reader.attribute("id");
    }
    const auto parsed = platform::VastParser::parse(xml);
    if (const auto* document = std::get_if<platform::VastDocument>(&parsed)) {
        for (const auto& ad : document->ads) {
            (void)platform::isWebAddress(ad.adTagUri);
            for (const auto& address : ad.errors) (void)platform::isWebAddress(platform::withErrorCode(address, 303));
            for (const auto& resource : ad.resources) (void)platform::isWebAddress(resource.uri);
        }
    }
    return 0;
}
