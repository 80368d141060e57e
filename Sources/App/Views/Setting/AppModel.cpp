#include "App/Views/Setting/AppModel.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"

AppModel AppModel::decode(const platform::JsonReader& reader)
{
    // The values go in by position, so reordering the members in the struct means reordering these
    // too.
    return {reader["id"].string(), reader["name"].string(), reader["thumb"].string()};
}

std::optional<std::vector<AppModel>> AppModel::loadList()
{
    std::string problem;
    const auto text = platform::Bundle::main().contents("our_app", "json", kMaximumFileBytes, &problem);
    if (!problem.empty()) platform::Console::print("Settings: not reading our_app.json: " + problem);
    if (!text) return std::nullopt;
    return platform::decodeJson(*text,
                                [](const platform::JsonReader& reader) { return reader.array(AppModel::decode); })
        .optional();
}
