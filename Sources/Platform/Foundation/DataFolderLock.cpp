/*
 * Holds a folder's lock as an open file descriptor: `acquire` opens and locks the file, and
 * closing the descriptor releases it. A move hands the descriptor over and leaves -1 behind, so
 * just one object closes it.
 */
#include "Platform/Foundation/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

std::optional<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& folder, std::string& problem)
{
    std::error_code error;
    // The error is not checked here, since a folder that could not be made shows up as a failed
    // `open`.
    std::filesystem::create_directories(folder, error);
    const auto path = folder / ".lock";
    // O_NOFOLLOW: a link planted in place of the lock file is not followed elsewhere.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (file < 0) {
        problem = "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // `LOCK_NB` makes a held lock fail at once instead of waiting; only a call interrupted by a
    // signal is repeated.
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        problem = errno == EWOULDBLOCK ? "another process uses " + folder.string()
                                       : "cannot lock " + path.string() + ": " + std::strerror(errno);
        ::close(file);
        return std::nullopt;
    }
    return DataFolderLock(file);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : file_(std::exchange(other.file_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept
{
    if (this != &other) {
        // The lock held so far is released before the other is taken over.
        if (file_ >= 0) ::close(file_);
        file_ = std::exchange(other.file_, -1);
    }
    return *this;
}

DataFolderLock::~DataFolderLock()
{
    if (file_ >= 0) ::close(file_);
}

}  // namespace platform
