// The documents held under the remote keys ("ratingPopUp", "ads_config") and the stored
// settings' own forms.
#include "FuzzSupport.h"
#include "Platform/Foundation/StrictJson.h"
#include "Services/AdsConfigModel.h"
#include "Services/AdsModel.h"
#include "Services/RatingPopupModel.h"
#include "Services/UserDefaultWrapper.h"

// The same input is tried as each kind of value in turn, so a refusal by one decoder does not keep
// it from the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzzing::text(data, size);
    // An accepted value is also described, which runs the text building on values that decode but
    // are unusual.
    if (const auto rating = platform::decodeJson(input, RatingPopupModel::decode)) (void)rating.value().description();
    if (const auto ads = platform::decodeJson(input, AdsConfigModel::decode)) (void)ads.value().description();
    // This one goes the way back too, encoded and written as text.
    if (const auto model = platform::decodeJson(input, AdsModel::decode)) (void)model.value().encode().dump();
    (void)platform::decodeJson(input, UserDefaultCoding<bool>::decode);
    (void)platform::decodeJson(input, UserDefaultCoding<std::string>::decode);
    return 0;
}
