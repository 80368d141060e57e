#include "App/Views/Setting/AboutModel.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"

AboutModel AboutModel::decode(const platform::JsonReader& reader)
{
    // Filled by position, so the order must follow the members' declaration; all four are strings,
    // and a swap would still compile.
    return {reader["id"].string(), reader["name"].string(), reader["icon"].string(), reader["link"].string()};
}

std::optional<std::vector<AboutModel>> AboutModel::loadList()
{
    std::string problem;
    const auto text = platform::Bundle::main().contents("abouts", "json", kMaximumFileBytes, &problem);
    if (!problem.empty()) platform::Console::print("Settings: not reading abouts.json: " + problem);
    if (!text) return std::nullopt;
    return platform::decodeJson(*text,
                                [](const platform::JsonReader& reader) { return reader.array(AboutModel::decode); })
        .optional();
}
