#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Bundle;

// The values that belong to a deployment rather than to the code (ad unit ids, the URL
// scheme, store and support addresses, service addresses). Read from the main bundle's
// information dictionary, overridden by `settings.json` in the user's configuration
// folder, overridden in turn by `--set KEY=VALUE` for one run.
class DeploymentSettings {
public:
    // A `settings.json` above this size is ignored with a console line.
    static constexpr std::size_t kMaximumFileBytes = 256 * 1024;

    // Loads the three layers; until it is called, the first look-up loads them from the
    // main bundle without overrides. `overrides` are the `--set` pairs of the command line.
    static void load(const Bundle& bundle, const std::map<std::string, std::string>& overrides = {});

    // The value of `key`, as text (a number or boolean in a JSON layer reads as its JSON
    // text); nothing when no layer sets it.
    [[nodiscard]] static std::optional<std::string> string(std::string_view key);

    // `string(key)`, or `fallback` when no layer sets it.
    [[nodiscard]] static std::string string(std::string_view key, std::string_view fallback);

    // Parses one `KEY=VALUE` argument; nothing when there is no '=' or the key is empty.
    [[nodiscard]] static std::optional<std::pair<std::string, std::string>> parseAssignment(std::string_view text);
};

}  // namespace platform
