#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>

#include "Platform/Foundation/FileSystem.h"
#include "Support/FifoReader.h"
#include "Support/TemporaryDirectory.h"

using namespace platform;

namespace {

std::size_t openDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace

// A temporary file that cannot be flushed (here a FIFO planted in its place, which fsync
// refuses) fails the write, leaves the old file, and keeps no descriptor open.
TEST(FileSystemTests, AWriteThatCannotBeFlushedClosesItsFile)
{
    TemporaryDirectory folder;
    const auto file = folder.write("store.json", "old");
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
    const std::size_t before = openDescriptors();

    auto drained = std::async(std::launch::async, [&] { return drainFifo(temporary); });
    std::string error;
    EXPECT_FALSE(writeFileAtomically(file, "new", &error));
    EXPECT_EQ(drained.get(), "new");
    EXPECT_EQ(error.rfind("cannot flush " + temporary.string(), 0), 0u) << error;
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(readFile(file, 100), "old");
}

// Whatever the process's mask, what the application writes is its owner's alone: the
// folders it makes (0700) and the files it writes (0600).
TEST(FileSystemTests, FoldersAndFilesAreMadePrivateToTheirOwner)
{
    TemporaryDirectory folder;
    const mode_t mask = ::umask(0);
    const auto file = folder / "made/inside/store.json";
    const bool written = writeFileAtomically(file, "{}");
    const bool cached = writeCacheFileAtomically(folder / "cache/picture.raster", {"head", "pixels"});
    ::umask(mask);
    ASSERT_TRUE(written);
    ASSERT_TRUE(cached);
    EXPECT_EQ(readFile(folder / "cache/picture.raster", 100), "headpixels");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        struct stat status {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, S_ISDIR(status.st_mode) ? 0700u : 0600u) << entry.path();
    }
}
