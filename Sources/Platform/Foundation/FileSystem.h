#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads a whole regular file of at most `maximumBytes`; nothing when it is missing or
// cannot be read. Anything that is not a regular file once opened (a FIFO, a device, a
// link to one) is refused without waiting on it, and so is a file above the limit, read
// no further than the limit: `problem` (if given) then says why, and stays empty when the
// file is simply missing.
[[nodiscard]] std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maximumBytes,
                                                  std::string* problem = nullptr);

// Whether something exists at `path` without following a final symbolic link (a dangling
// link exists).
[[nodiscard]] bool pathExists(const std::filesystem::path& path);

// Removes the temporary files that `writeFileAtomically` leaves when a process is killed
// while writing (`NAME.new-PID`) directly inside `folder`; answers how many went. Only
// meant for a folder that no other process writes meanwhile.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder);

// Replaces `path` with `contents` atomically: writes a new file beside it, flushes it to
// the disk and renames it over the old one, so that a crash at any moment leaves
// either the old or the new content. Creates missing parent folders. Answers whether
// the new content is in place; on failure the old file is untouched and `error` (if
// given) says why. The new file gets exactly `permissions` (the umask does not apply).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr,
                         mode_t permissions = 0600);

}  // namespace platform
