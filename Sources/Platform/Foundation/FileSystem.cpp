#include "Platform/Foundation/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad()) return std::nullopt;
    return std::move(contents).str();
}

namespace {
bool failWith(std::string* error, const std::string& what)
{
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}
}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error)
{
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

    const std::filesystem::path temporary = path.string() + ".new-" + std::to_string(::getpid());
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return failWith(error, "cannot create " + temporary.string());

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
