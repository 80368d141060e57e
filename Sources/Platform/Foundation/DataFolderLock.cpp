#include "Platform/Foundation/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Platform/Foundation/FileSystem.h"

namespace platform {

namespace {
// The failures that mean this process may not write there, rather than that something
// is wrong with the folder.
bool meansReadOnly(int failure)
{
    return failure == EROFS || failure == EACCES || failure == EPERM;
}
}  // namespace

std::optional<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& folder, std::string& problem)
{
    const auto path = folder / ".lock";
    // O_NOFOLLOW: a link planted in place of the lock file is not followed elsewhere.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int file = -1;
    int failure = createPrivateFolders(folder);
    if (!failure) {
        file = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
        if (file < 0) failure = errno;
    }
    bool readOnly = false;
    if (file < 0) {
        if (!meansReadOnly(failure)) {
            problem = "cannot open " + path.string() + ": " + std::strerror(failure);
            return std::nullopt;
        }
        readOnly = true;
        problem = "cannot write " + folder.string() + ": " + std::strerror(failure);
        // flock needs no write access: an existing lock file is locked read-only.
        file = ::open(path.c_str(), O_RDONLY | kFlags);
        if (file < 0) return DataFolderLock(-1, true);
    }
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        problem = errno == EWOULDBLOCK ? "another process uses " + folder.string()
                                       : "cannot lock " + path.string() + ": " + std::strerror(errno);
        ::close(file);
        return std::nullopt;
    }
    return DataFolderLock(file, readOnly);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : file_(std::exchange(other.file_, -1)), readOnly_(other.readOnly_)
{
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept
{
    if (this != &other) {
        if (file_ >= 0) ::close(file_);
        file_ = std::exchange(other.file_, -1);
        readOnly_ = other.readOnly_;
    }
    return *this;
}

DataFolderLock::~DataFolderLock()
{
    if (file_ >= 0) ::close(file_);
}

}  // namespace platform
