/*
 * Reads three groups of ad settings from JSON into a plain value and renders that value as one
 * line of text.
 */
#include "Services/AdsConfigModel.h"

namespace {
std::string text(bool value)
{
    return value ? "true" : "false";
}
}  // namespace

AdsConfigModel AdsConfigModel::decode(const platform::JsonReader& reader)
{
    const auto interstital = reader["interstital"];
    // Filled by position, so the order must follow the field declarations; time and count are both
    // read as integers, and swapping them would still compile.
    return {
        {interstital["enable"].boolean(), interstital["time"].integer(), interstital["count"].integer()},
        {reader["banner"]["enable"].boolean()},
        {reader["rewarded"]["enable"].boolean()},
    };
}

std::string AdsConfigModel::description() const
{
    return "AdsConfigModel(interstital: InterstitalAdModel(enable: " + text(interstital.enable) +
           ", time: " + std::to_string(interstital.time) + ", count: " + std::to_string(interstital.count) +
           "), banner: BannerAdModel(enable: " + text(banner.enable) +
           "), rewarded: RewardedAdModel(enable: " + text(rewarded.enable) + "))";
}
