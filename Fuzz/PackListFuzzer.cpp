// Pack lists and onboarding pages, the bundle's other content files.
#include "App/Views/OnBoarding/OnboardingModel.h"
#include "FuzzSupport.h"
#include "Platform/Foundation/StrictJson.h"
#include "Services/CategoryModel.h"

// Both decoders get the same text, each as the element decoder of a top-level array. The results
// are dropped: the run only shows that decoding ends without a crash on whatever comes in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzzing::text(data, size);
    (void)platform::decodeJson(input,
                               [](const platform::JsonReader& reader) { return reader.array(CategoryModel::decode); });
    (void)platform::decodeJson(
        input, [](const platform::JsonReader& reader) { return reader.array(OnboardingModel::decode); });
    return 0;
}
