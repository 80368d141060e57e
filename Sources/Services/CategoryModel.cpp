#include "Services/CategoryModel.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"

CategoryModel CategoryModel::decode(const platform::JsonReader& reader)
{
    return {reader["id"].string(), reader["name"].string(), reader["data"].stringArray(), reader["thumb"].string(),
            reader["icon_hot_content"].string()};
}

std::optional<std::vector<CategoryModel>> CategoryModel::loadList(std::string_view fileName)
{
    const auto path = platform::Bundle::main().path(fileName, "json");
    if (!path) return std::nullopt;
    const auto text = platform::readFile(*path);
    if (!text) return std::nullopt;
    return platform::decodeJson(*text, [](const platform::JsonReader& reader) {
               return reader.array(CategoryModel::decode);
           }).optional();
}
