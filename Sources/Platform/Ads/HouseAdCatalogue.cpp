#include "Platform/Ads/HouseAdCatalogue.h"

#include "Platform/Ads/AdUrl.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Url.h"

namespace platform {

namespace {
constexpr std::size_t kMaximumCatalogueBytes = 1024 * 1024;

HouseAdCatalogue::Creative decodeCreative(const JsonReader& reader)
{
    HouseAdCatalogue::Creative creative;
    creative.id = reader["id"].string();
    const auto formatReader = reader["format"];
    const auto format = adFormatNamed(formatReader.string());
    // The optional is dereferenced right after, so an unknown name must not get past fail.
    if (!format) formatReader.fail("one of \"banner\", \"interstitial\", \"app_open\"");
    creative.format = *format;
    const auto imageReader = reader["image"];
    creative.image = imageReader.string();
    if (!isPlainFileName(creative.image)) imageReader.fail("a plain image name");
    creative.headline = reader["headline"].string();
    creative.callToAction = reader["call_to_action"].string();
    const auto clickReader = reader["click_through"];
    creative.clickThrough = clickReader.string();
    if (!isWebAddress(creative.clickThrough)) clickReader.fail("an http or https address");
    const auto weightReader = reader["weight"];
    creative.weight = weightReader.integer();
    if (creative.weight < 1) weightReader.fail("a positive weight");
    return creative;
}
}  // namespace

HouseAdCatalogue HouseAdCatalogue::decode(const JsonReader& reader)
{
    HouseAdCatalogue catalogue;
    const auto units = reader["ad_units"];
    (void)units.array([&](const JsonReader& unit) {
        const auto idReader = unit["id"];
        auto id = idReader.string();
        // Checked before the assignment below, which would otherwise replace the creatives of the
        // first unit with this id.
        if (catalogue.units_.contains(id)) idReader.fail("an ad unit id listed once");
        catalogue.units_[id] = unit["creatives"].array(decodeCreative);
        return 0;
    });
    return catalogue;
}

Decoded<HouseAdCatalogue> HouseAdCatalogue::read(const std::filesystem::path& file)
{
    const auto text = readFile(file, kMaximumCatalogueBytes);
    if (!text) return DecodingError{"cannot read " + file.string()};
    return decodeJson(*text, decode);
}

std::vector<const HouseAdCatalogue::Creative*> HouseAdCatalogue::creatives(const std::string& adUnitId,
                                                                           AdFormat format) const
{
    // The pointers lead into units_, so they hold only while this catalogue lives and is
    // unchanged.
    std::vector<const Creative*> found;
    const auto unit = units_.find(adUnitId);
    if (unit == units_.end()) return found;
    for (const auto& creative : unit->second) {
        if (creative.format == format) found.push_back(&creative);
    }
    return found;
}

const HouseAdCatalogue::Creative* HouseAdCatalogue::pick(const std::vector<const Creative*>& candidates, double roll)
{
    std::int64_t total = 0;
    for (const auto* creative : candidates) total += creative->weight;
    // Covers an empty list too, for which back() below would be undefined.
    if (total <= 0) return nullptr;
    auto target = static_cast<std::int64_t>(roll * static_cast<double>(total));
    for (const auto* creative : candidates) {
        if (target < creative->weight) return creative;
        target -= creative->weight;
    }
    return candidates.back();
}

}  // namespace platform
