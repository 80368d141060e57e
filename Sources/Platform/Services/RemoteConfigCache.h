#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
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

    explicit RemoteConfigCache(std::filesystem::path file) : file_(std::move(file)) {}

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    // The contents saved for `source`; nothing when there are none or they belong to
    // another address. An unreadable file is moved aside to `file` + ".unreadable" with a
    // console line, and reads as nothing.
    [[nodiscard]] std::optional<Contents> load(std::string_view source) const;

    // Replaces the file atomically; prints a console line when that fails.
    bool save(const Contents& contents) const;

private:
    std::filesystem::path file_;
};

}  // namespace platform
