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
    // Takes the lock of `folder`, creating the folder (private to its owner) when it is
    // missing. Nothing when another process holds it, or when it cannot be taken
    // (`problem` says which).
    //
    // A folder this process cannot write (a read-only file system, no permission to
    // write) is taken for reading only: `isReadOnly()`, and `problem` says why. Its
    // `.lock` is locked all the same when there is one, which keeps out a process that
    // would write; when there is none, another read-only process may run on the folder
    // too, which is harmless since neither writes anything.
    [[nodiscard]] static std::optional<DataFolderLock> acquire(const std::filesystem::path& folder,
                                                               std::string& problem);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // Whether the folder cannot be written: the process must write nothing in it.
    [[nodiscard]] bool isReadOnly() const { return readOnly_; }

private:
    DataFolderLock(int file, bool readOnly) : file_(file), readOnly_(readOnly) {}

    int file_ = -1;
    bool readOnly_ = false;
};

}  // namespace platform
