/*
 * Turns the bundled page file into models, with absence and decoding errors both ending as an
 * empty optional.
 */
#include "App/Views/OnBoarding/OnboardingModel.h"

#include "Platform/Foundation/Bundle.h"

OnboardingModel OnboardingModel::decode(const platform::JsonReader& reader)
{
    // Filled by position, so this order must follow the member order of the struct.
    return {reader["title"].string(), reader["thumb"].string(), reader["stroke_text"].string(),
            reader["isCell2"].boolean()};
}

std::optional<std::vector<OnboardingModel>> OnboardingModel::loadList()
{
    const auto text = platform::Bundle::main().contents("data_onboarding", "json", kMaximumFileBytes);
    if (!text) return std::nullopt;
    return platform::decodeJson(
               *text, [](const platform::JsonReader& reader) { return reader.array(OnboardingModel::decode); })
        .optional();
}
