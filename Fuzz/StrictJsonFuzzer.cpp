// The one JSON entry for outside input: never a crash, never deeper than the limit, and
// the compact text of what it accepts is what the library itself would write.
#include "FuzzSupport.h"
#include "Platform/Foundation/StrictJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzzing::text(data, size);
    platform::DecodingError error;
    const auto json = platform::parseJson(input, &error);
    if (!json) {
        if (error.description.empty()) std::abort();
        return 0;
    }
    const std::string compact = platform::compactJsonText(*json);
    if (compact != json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) std::abort();
    const auto again = platform::parseJson(compact);
    if (!again || *again != *json) std::abort();
    return 0;
}
