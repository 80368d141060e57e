/*
 * Reads a pack file from the main bundle with a size cap and decodes its top-level array, running
 * decode on each element. A decoding failure becomes an empty optional, so callers never get a
 * partial list.
 */
#include "Services/CategoryModel.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"

CategoryModel CategoryModel::decode(const platform::JsonReader& reader)
{
    // Values are matched to fields by position, so this order must follow the declaration; swapped
    // strings would still compile.
    return {reader["id"].string(), reader["name"].string(), reader["data"].stringArray(), reader["thumb"].string(),
            reader["icon_hot_content"].string()};
}

std::optional<std::vector<CategoryModel>> CategoryModel::loadList(std::string_view fileName)
{
    std::string problem;
    const auto text = platform::Bundle::main().contents(fileName, "json", kMaximumPackListBytes, &problem);
    if (!problem.empty()) {
        platform::Console::print("Packs: not reading " + std::string(fileName) + ".json: " + problem);
    }
    if (!text) return std::nullopt;
    return platform::decodeJson(*text,
                                [](const platform::JsonReader& reader) { return reader.array(CategoryModel::decode); })
        .optional();
}
