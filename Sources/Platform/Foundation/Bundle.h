#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A folder of resources: content files found by name and type, image assets in its
// `Images/` folder, and the information dictionary `Info.json`.
class Bundle {
public:
    explicit Bundle(std::filesystem::path root);

    // The resource folder of the process (`AppPaths::resourcesDirectory()`), read on
    // first use. `reloadMain` makes the next use read it again (after `--resources`
    // changed it, or for a test).
    [[nodiscard]] static const Bundle& main();
    static void reloadMain();

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    // An `Info.json` above this size is ignored with a console line.
    static constexpr std::size_t kMaximumInfoBytes = 256 * 1024;

    // The file `name.type` in the bundle, if it exists (`path("zarvish_pack", "json")`).
    // Names that would leave the bundle (path separators, "..") are never found, nor are
    // symbolic links that lead out of it.
    [[nodiscard]] std::optional<std::filesystem::path> path(std::string_view name, std::string_view type) const;

    // The contents of `path(name, type)`, at most `maximumBytes`; nothing when it is
    // missing or unreadable. A file that is not a regular one, or is larger, is not read:
    // `problem` (if given) then says why.
    [[nodiscard]] std::optional<std::string> contents(std::string_view name, std::string_view type,
                                                      std::size_t maximumBytes, std::string* problem = nullptr) const;

    // The image asset of that name: `Images/name.svg`, else `Images/name.png`.
    [[nodiscard]] std::optional<std::filesystem::path> imagePath(std::string_view name) const;

    // Typed look-ups in the information dictionary; nothing for a missing key or a
    // value of another type.
    [[nodiscard]] std::optional<std::string> infoString(std::string_view key) const;
    [[nodiscard]] std::optional<std::int64_t> infoInteger(std::string_view key) const;
    [[nodiscard]] std::optional<bool> infoBoolean(std::string_view key) const;
    [[nodiscard]] const nlohmann::json& infoDictionary() const { return info_; }

    // The name people see: "CFBundleDisplayName", else "CFBundleName", else the
    // executable's name.
    [[nodiscard]] std::string displayName() const;
    // The program's name, for command lines, messages and folders: "CFBundleExecutable",
    // else the running program's file name.
    [[nodiscard]] std::string executableName() const;

private:
    [[nodiscard]] bool holds(const std::filesystem::path& candidate) const;

    std::filesystem::path root_;
    nlohmann::json info_ = nlohmann::json::object();
};

}  // namespace platform
