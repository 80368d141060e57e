#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// String values per string key, persisted as one JSON object in a file. Every write
// reaches the disk before it returns, atomically, so a process killed at any moment
// leaves the old or the new content; in a process that saves no files (`savesFiles`)
// the values live in memory only. Main thread only.
//
// Members that are not strings (written by other means) are foreign: they read as
// absent, and every save writes them back as they were, until `set` gives the key a
// string of its own.
class UserDefaults {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // A store file above this size is not read: it is set aside like an unreadable one.
    static constexpr std::size_t kMaximumFileBytes = 1024 * 1024;

    // Opens the store in `file`. A file that cannot be read as a store (not a JSON
    // object, nested too deep, larger than the limit, not a regular file) is moved aside
    // (one console line names both paths) and the store starts empty.
    explicit UserDefaults(std::filesystem::path file);

    // The process's store, `UserDefaults.json` in the data folder, opened on first use.
    [[nodiscard]] static UserDefaults& standard();
    // Test hook: closes the standard store so that the next use opens it again (after
    // the data folder changed).
    static void resetStandard();

    [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
    // Contract: `key` is not empty.
    void set(std::string_view value, std::string_view key);
    void removeObject(std::string_view key);

    [[nodiscard]] const Values& values() const { return values_; }
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void save();

    std::filesystem::path file_;
    Values values_;
    std::map<std::string, nlohmann::json, std::less<>> foreign_;
};

}  // namespace platform
