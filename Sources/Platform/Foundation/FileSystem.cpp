#include "Platform/Foundation/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {
std::atomic<bool> filesAreSaved{true};

template <class Answer>
Answer refuse(std::string* problem, std::string what, Answer answer)
{
    if (problem) *problem = std::move(what);
    return answer;
}

std::string tooLarge(std::size_t maximumBytes)
{
    return "it is larger than " + std::to_string(maximumBytes) + " bytes";
}
}  // namespace

std::optional<ReadableFile> ReadableFile::open(const std::filesystem::path& path, std::size_t maximumBytes,
                                               std::string* problem)
{
    if (problem) problem->clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        if (errno == ENOENT) return std::nullopt;
        return refuse(problem, std::string("cannot open it: ") + std::strerror(errno), std::nullopt);
    }
    ReadableFile opened(file, maximumBytes);
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        return refuse(problem, std::string("cannot inspect it: ") + std::strerror(errno), std::nullopt);
    }
    if (!S_ISREG(status.st_mode)) return refuse(problem, "it is not a regular file", std::nullopt);
    if (static_cast<std::uintmax_t>(status.st_size) > maximumBytes) {
        return refuse(problem, tooLarge(maximumBytes), std::nullopt);
    }
    opened.size_ = static_cast<std::size_t>(status.st_size);
    // A regular file never blocks; the flag only mattered for opening.
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return opened;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : file_(std::exchange(other.file_, -1)), size_(other.size_), limit_(other.limit_), read_(other.read_)
{
}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept
{
    if (this != &other) {
        if (file_ >= 0) ::close(file_);
        file_ = std::exchange(other.file_, -1);
        size_ = other.size_;
        limit_ = other.limit_;
        read_ = other.read_;
    }
    return *this;
}

ReadableFile::~ReadableFile()
{
    if (file_ >= 0) ::close(file_);
}

bool ReadableFile::read(char* into, std::size_t count, std::string* problem)
{
    if (count > limit_ - read_) return refuse(problem, tooLarge(limit_), false);
    while (count > 0) {
        const ssize_t got = ::read(file_, into, count);
        if (got < 0) {
            if (errno == EINTR) continue;
            return refuse(problem, std::string("cannot read it: ") + std::strerror(errno), false);
        }
        if (got == 0) return refuse(problem, "it ends early", false);
        into += got;
        count -= static_cast<std::size_t>(got);
        read_ += static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> ReadableFile::readRest(std::string* problem)
{
    std::string contents;
    contents.reserve(size_ > read_ ? size_ - read_ : 0);
    // The file may grow while it is read: the limit holds for what is read, not only for
    // the size it had when opened.
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(file_, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return refuse(problem, std::string("cannot read it: ") + std::strerror(errno), std::nullopt);
        }
        if (got == 0) return contents;
        if (static_cast<std::size_t>(got) > limit_ - read_) return refuse(problem, tooLarge(limit_), std::nullopt);
        read_ += static_cast<std::size_t>(got);
        contents.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maximumBytes, std::string* problem)
{
    auto file = ReadableFile::open(path, maximumBytes, problem);
    if (!file) return std::nullopt;
    return file->readRest(problem);
}

bool pathExists(const std::filesystem::path& path)
{
    struct stat status {};
    // Any failure counts as absent, also a parent folder that may not be searched.
    return ::lstat(path.c_str(), &status) == 0;
}

bool savesFiles()
{
    return filesAreSaved.load(std::memory_order_relaxed);
}

void setSavesFiles(bool saves)
{
    filesAreSaved.store(saves, std::memory_order_relaxed);
}

int createPrivateFolders(const std::filesystem::path& folder)
{
    struct stat status {};
    if (folder.empty() || ::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        if (const int failure = createPrivateFolders(folder.parent_path())) return failure;
    }
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return 0;
    return errno;
}

std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder)
{
    std::size_t removed = 0;
    std::error_code error;
    // With the error code, a folder that is missing or cannot be opened gives an empty range, and
    // the answer is 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const auto marker = name.rfind(".new-");
        // In "settings.json.new-4711" the marker is at 13 and the digits start at 18. Names such
        // as ".new-12" (nothing before the marker), "a.new-" (no digits) and "a.new-12b" are left
        // alone.
        if (marker == std::string::npos || marker == 0 || marker + 5 == name.size()) continue;
        if (name.find_first_not_of("0123456789", marker + 5) != std::string::npos) continue;
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored)) ++removed;
    }
    return removed;
}

namespace {
bool failWith(std::string* error, const std::string& what, int failure = errno)
{
    if (error) *error = what + ": " + std::strerror(failure);
    return false;
}

bool writeAtomically(const std::filesystem::path& path, std::initializer_list<std::string_view> pieces, bool flush,
                     mode_t permissions, std::string* error)
{
    if (!savesFiles()) {
        if (error) *error = "nothing is saved in this session";
        return false;
    }
    if (path.has_parent_path()) {
        if (const int failure = createPrivateFolders(path.parent_path())) {
            return failWith(error, "cannot make the folder " + path.parent_path().string(), failure);
        }
    }

    const std::filesystem::path temporary = path.string() + ".new-" + std::to_string(::getpid());
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return failWith(error, "cannot create " + temporary.string());
    const auto abandon = [&](const std::string& what) {
        const bool result = failWith(error, what);
        ::close(file);
        ::unlink(temporary.c_str());
        return result;
    };
    if (::fchmod(file, permissions) != 0) return abandon("cannot set the mode of " + temporary.string());

    for (const std::string_view piece : pieces) {
        const char* data = piece.data();
        std::size_t left = piece.size();
        while (left > 0) {
            const ssize_t written = ::write(file, data, left);
            if (written < 0) {
                if (errno == EINTR) continue;
                return abandon("cannot write " + temporary.string());
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    if (flush && ::fsync(file) != 0) return abandon("cannot flush " + temporary.string());
    if (::close(file) != 0) {
        const bool result = failWith(error, "cannot flush " + temporary.string());
        ::unlink(temporary.c_str());
        return result;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const bool result = failWith(error, "cannot replace " + path.string());
        ::unlink(temporary.c_str());
        return result;
    }
    if (!flush) return true;
    // Make the rename itself durable.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}
}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error,
                         mode_t permissions)
{
    return writeAtomically(path, {contents}, true, permissions, error);
}

bool writeCacheFileAtomically(const std::filesystem::path& path, std::initializer_list<std::string_view> pieces,
                              std::string* error)
{
    return writeAtomically(path, pieces, false, 0600, error);
}

}  // namespace platform
