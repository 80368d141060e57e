#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Keeps other processes of this application out of one data folder: an exclusive
// advisory lock (flock) on `.lock` inside it, held while the object lives and released
// by the system when the process ends, however it ends.
class DataFolderLock {
public:
    // Takes the lock of `folder`, creating the folder when it is missing. Nothing when
    // another process holds it, or when it cannot be taken (`problem` says which).
    [[nodiscard]] static std::optional<DataFolderLock> acquire(const std::filesystem::path& folder,
                                                               std::string& problem);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

private:
    explicit DataFolderLock(int file) : file_(file) {}

    int file_ = -1;
};

}  // namespace platform
