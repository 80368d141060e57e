/*
 * Converts the pacing record to and from JSON; both directions must keep using the same key.
 */
#include "Services/AdsModel.h"

AdsModel AdsModel::decode(const platform::JsonReader& reader)
{
    return {reader["interstitialLastTime"].integer()};
}

nlohmann::json AdsModel::encode() const
{
    return {{"interstitialLastTime", interstitialLastTime}};
}
