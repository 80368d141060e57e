/*
 * Merges settings from three layers into one map of strings, each layer replacing keys of the one
 * before: the bundle's `Info.json`, the user's `settings.json`, then the overrides. `load`
 * rebuilds the map from nothing, and a look-up before any `load` runs one without overrides.
 */
#include "Platform/Foundation/DeploymentSettings.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
std::map<std::string, std::string, std::less<>>& values()
{
    static std::map<std::string, std::string, std::less<>> merged;
    return merged;
}

bool& loaded()
{
    static bool isLoaded = false;
    return isLoaded;
}

void merge(const nlohmann::json& layer)
{
    for (const auto& [key, value] : layer.items()) {
        // A null does not erase: the value from an earlier layer stays.
        if (value.is_null()) continue;
        // Strings are stored without JSON quotes; other values are stored as JSON text.
        values()[key] = value.is_string() ? value.get<std::string>() : compactJsonText(value);
    }
}
}  // namespace

void DeploymentSettings::load(const Bundle& bundle, const std::map<std::string, std::string>& overrides)
{
    values().clear();
    // Set whatever becomes of the user's file, so a bad one is reported once per `load` and not at
    // each look-up.
    loaded() = true;
    merge(bundle.infoDictionary());

    const auto userFile = AppPaths::configDirectory() / "settings.json";
    std::string problem;
    const auto text = readFile(userFile, kMaximumFileBytes, &problem);
    if (!problem.empty()) Console::print("Settings: ignoring " + userFile.string() + ": " + problem);
    if (text) {
        DecodingError error;
        const auto json = detail::parseJson(*text, error);
        if (json && json->is_object()) {
            merge(*json);
        } else {
            Console::print("Settings: ignoring " + userFile.string() + ": " +
                           (json ? std::string("not a JSON object") : error.description));
        }
    }
    for (const auto& [key, value] : overrides) values()[key] = value;
}

std::optional<std::string> DeploymentSettings::string(std::string_view key)
{
    if (!loaded()) load(Bundle::main());
    const auto found = values().find(key);
    if (found == values().end()) return std::nullopt;
    return found->second;
}

std::string DeploymentSettings::string(std::string_view key, std::string_view fallback)
{
    return string(key).value_or(std::string(fallback));
}

std::optional<std::pair<std::string, std::string>> DeploymentSettings::parseAssignment(std::string_view text)
{
    // Split at the first sign: `a=b=c` gives `a` and `b=c`, `a=` gives an empty value, and `=b` is
    // refused.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    return std::pair{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

}  // namespace platform
