#include "Services/JsonManager.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/StrictJson.h"
#include "Services/OwnPackStore.h"

JsonManager& JsonManager::shared()
{
    return platform::SharedInstances::get<JsonManager>([] { return std::make_shared<JsonManager>(); });
}

std::optional<std::vector<std::string>> JsonManager::loadJson(std::string_view fileName) const
{
    if (OwnPackStore::isOwnEntry(fileName)) {
        if (auto pack = OwnPackStore::shared().pack(fileName)) return std::move(pack->cards);
        platform::Console::print(" ===> Error: Could not find file 'json'");
        return std::nullopt;
    }
    const auto path = platform::Bundle::main().path(fileName, "json");
    if (!path) {
        platform::Console::print(" ===> Error: Could not find file 'json'");
        return std::nullopt;
    }
    std::string problem;
    const auto text = platform::readFile(*path, kMaximumCardFileBytes, &problem);
    if (!text) {
        platform::Console::print("====> Error decoding JSON: cannot read " + path->string() +
                                 (problem.empty() ? std::string() : ": " + problem));
        return std::nullopt;
    }
    auto decoded = platform::decodeJson(*text, [](const platform::JsonReader& reader) { return reader.stringArray(); });
    if (!decoded) {
        platform::Console::print("====> Error decoding JSON: " + decoded.error().description);
        return std::nullopt;
    }
    return std::move(decoded).value();
}

int JsonManager::cardCount(const CategoryModel& category) const
{
    int count = 0;
    for (const auto& fileName : category.data) {
        // A file that fails to load adds nothing, while an empty array adds 0. Files of 10 cards,
        // one missing and 5 cards give 15. A name listed twice is counted twice.
        if (const auto cards = loadJson(fileName)) count += static_cast<int>(cards->size());
    }
    return count;
}
