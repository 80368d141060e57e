#include "Platform/Foundation/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
std::optional<std::string> refuse(std::string* problem, std::string what)
{
    if (problem) *problem = std::move(what);
    return std::nullopt;
}
}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maximumBytes, std::string* problem)
{
    if (problem) problem->clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        if (errno == ENOENT) return std::nullopt;
        return refuse(problem, std::string("cannot open it: ") + std::strerror(errno));
    }
    struct Closer {
        int file;
        ~Closer() { ::close(file); }
    } closer{file};

    struct stat status {};
    if (::fstat(file, &status) != 0) return refuse(problem, std::string("cannot inspect it: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return refuse(problem, "it is not a regular file");
    if (static_cast<std::uintmax_t>(status.st_size) > maximumBytes) {
        return refuse(problem, "it is larger than " + std::to_string(maximumBytes) + " bytes");
    }
    // A regular file never blocks; the flag only mattered for opening.
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);

    std::string contents;
    contents.reserve(static_cast<std::size_t>(status.st_size));
    // The file may grow while it is read: the limit holds for what is read, not only for
    // the size it had when opened.
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return refuse(problem, std::string("cannot read it: ") + std::strerror(errno));
        }
        if (got == 0) return contents;
        if (contents.size() + static_cast<std::size_t>(got) > maximumBytes) {
            return refuse(problem, "it is larger than " + std::to_string(maximumBytes) + " bytes");
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
}

bool pathExists(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder)
{
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const auto marker = name.rfind(".new-");
        if (marker == std::string::npos || marker == 0 || marker + 5 == name.size()) continue;
        if (name.find_first_not_of("0123456789", marker + 5) != std::string::npos) continue;
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored)) ++removed;
    }
    return removed;
}

namespace {
bool failWith(std::string* error, const std::string& what)
{
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}
}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error,
                         mode_t permissions)
{
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

    const std::filesystem::path temporary = path.string() + ".new-" + std::to_string(::getpid());
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return failWith(error, "cannot create " + temporary.string());
    if (::fchmod(file, permissions) != 0) {
        const bool result = failWith(error, "cannot set the mode of " + temporary.string());
        ::close(file);
        ::unlink(temporary.c_str());
        return result;
    }

    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(file, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            const bool result = failWith(error, "cannot write " + temporary.string());
            ::close(file);
            ::unlink(temporary.c_str());
            return result;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(file) != 0 || ::close(file) != 0) {
        const bool result = failWith(error, "cannot flush " + temporary.string());
        ::unlink(temporary.c_str());
        return result;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const bool result = failWith(error, "cannot replace " + path.string());
        ::unlink(temporary.c_str());
        return result;
    }
    // Make the rename itself durable.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}

}  // namespace platform
