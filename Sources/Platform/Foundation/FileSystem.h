#pragma once

#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A regular file open for reading. Every file the application reads is opened here: the
// opening never waits (a FIFO without a writer, a device), and anything that is not a
// regular file once opened (a FIFO, a device, a link to one) is refused at once, as is a
// file above the caller's limit. The file is closed when the object goes.
class ReadableFile {
public:
    // `path` opened for reading, of at most `maximumBytes`. Nothing when it is missing
    // (`problem`, if given, stays empty) or refused (`problem` says why).
    [[nodiscard]] static std::optional<ReadableFile> open(const std::filesystem::path& path, std::size_t maximumBytes,
                                                          std::string* problem = nullptr);

    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    // The file's size when it was opened.
    [[nodiscard]] std::size_t size() const { return size_; }

    // Reads the next `count` bytes into `into`; false when the file ends before them, or
    // they would pass the limit, or it cannot be read (`problem` says which).
    [[nodiscard]] bool read(char* into, std::size_t count, std::string* problem = nullptr);

    // The rest of the file; nothing when it cannot be read or grows past the limit while
    // it is read (`problem` says which).
    [[nodiscard]] std::optional<std::string> readRest(std::string* problem = nullptr);

private:
    ReadableFile(int file, std::size_t limit) : file_(file), limit_(limit) {}

    int file_ = -1;
    std::size_t size_ = 0;
    std::size_t limit_ = 0;
    std::size_t read_ = 0;  // the bytes read so far
};

// Reads a whole file through `ReadableFile`: its contents, or nothing when it is missing
// (`problem` empty) or refused or cannot be read (`problem`, if given, says why).
[[nodiscard]] std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maximumBytes,
                                                  std::string* problem = nullptr);

// Whether something exists at `path` without following a final symbolic link (a dangling
// link exists).
[[nodiscard]] bool pathExists(const std::filesystem::path& path);

// Whether this process writes the application's files; on unless turned off. A process on
// a data folder it cannot write runs on what it read and writes nothing: every writer of
// the application's files asks first and, when off, skips its write without a console
// line of its own (the start has said once that nothing will be saved), and
// `writeFileAtomically` refuses. Any thread may ask.
[[nodiscard]] bool savesFiles();
void setSavesFiles(bool saves);

// Makes `folder` and any of its missing parents, each private to its owner (mode 0700),
// so that no file of the application is ever in a folder others could enter while it is
// made. Answers 0 when `folder` is a folder now, else the errno of the failure.
int createPrivateFolders(const std::filesystem::path& folder);

// Removes the temporary files that `writeFileAtomically` leaves when a process is killed
// while writing (`NAME.new-PID`) directly inside `folder`; answers how many went. Only
// meant for a folder that no other process writes meanwhile.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder);

// Replaces `path` with `contents` atomically: writes a new file beside it, flushes it to
// the disk and renames it over the old one, so that a crash at any moment leaves either
// the old or the new content. Creates missing parent folders (private, as
// `createPrivateFolders`). Answers whether the new content is in place; on failure the old
// file is untouched and `error` (if given) says why. The new file gets exactly
// `permissions`, private to its owner unless told otherwise (the umask does not apply).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr,
                         mode_t permissions = 0600);

// As `writeFileAtomically` for a file that can be made again (a cache): the contents are
// the `pieces` one after the other, and are not flushed to the disk, so a crash may lose
// them, never mix them with the old ones.
bool writeCacheFileAtomically(const std::filesystem::path& path, std::initializer_list<std::string_view> pieces,
                              std::string* error = nullptr);

}  // namespace platform
