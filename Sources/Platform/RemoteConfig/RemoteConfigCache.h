#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a remote configuration client keeps across launches, as one JSON file in the data
// folder, for one service address.
class RemoteConfigCache {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    struct Contents {
        std::string source;          // the service address the values came from
        bool hasFetched = false;     // whether `fetched` holds an answer of the service
        std::int64_t fetchTime = 0;  // wall-clock seconds since 1970 of the last successful fetch
        std::string etag;            // the validator of `fetched`, empty when none
        Values fetched;
        Values active;
    };

    // Room for the fetched and the active document, each at the services' limit, with
    // their escaping.
    static constexpr std::size_t kMaximumFileBytes = 6 * 1024 * 1024;

    explicit RemoteConfigCache(std::filesystem::path file);
    RemoteConfigCache(const RemoteConfigCache&) = delete;
    RemoteConfigCache& operator=(const RemoteConfigCache&) = delete;
    // Waits for the saves asked so far: the last one is never lost.
    ~RemoteConfigCache();

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    // The contents saved for `source`; nothing when there are none or they belong to
    // another address. An unreadable file is moved aside to `file` + ".unreadable" with a
    // console line, and reads as nothing.
    [[nodiscard]] std::optional<Contents> load(std::string_view source) const;

    // Replaces the file atomically with `contents`, written on the cache's own thread so
    // that the main thread never waits for the disk; answers at once. Saves are written in
    // the order they are asked, and one still waiting when a later one is asked is dropped
    // for it (the latest wins). A failed save prints a console line from the main queue.
    // Nothing in a process that saves no files (`savesFiles`).
    void save(Contents contents);

    // Waits until every save asked so far is written or has failed.
    void finishSaving();

private:
    struct Writer;

    std::filesystem::path file_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace platform
