#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads a whole file; nothing when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> readFile(const std::filesystem::path& path);

// Replaces `path` with `contents` atomically: writes a new file beside it, flushes it to
// the disk and renames it over the old one, so that a crash at any moment leaves
// either the old or the new content. Creates missing parent folders. Answers whether
// the new content is in place; on failure the old file is untouched and `error` (if
// given) says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::string* error = nullptr);

}  // namespace platform
