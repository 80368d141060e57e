#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// String values per string key, persisted as one JSON object in a file. Every write
// reaches the disk before it returns, atomically, so a process killed at any moment
// leaves the old or the new content. Main thread only.
class UserDefaults {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // Opens the store in `file`. A file that cannot be read as a store is moved aside
    // (one console line names both paths) and the store starts empty.
    explicit UserDefaults(std::filesystem::path file);

    // The process's store, `UserDefaults.json` in the data folder, opened on first use.
    [[nodiscard]] static UserDefaults& standard();
    // Test hook: closes the standard store so that the next use opens it again (after
    // the data folder changed).
    static void resetStandard();

    [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
    void set(std::string_view value, std::string_view key);
    void removeObject(std::string_view key);

    [[nodiscard]] const Values& values() const { return values_; }
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void save();

    std::filesystem::path file_;
    Values values_;
};

}  // namespace platform
