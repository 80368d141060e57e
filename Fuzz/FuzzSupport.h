#pragma once

// What every fuzz target shares: the input as text, a quiet console, and a private
// scratch folder for the targets that go through real files.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"

namespace fuzzing {

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Console lines are expected on bad input; printing each would slow the run to a crawl.
inline void silenceConsole()
{
    static const bool silenced = [] {
        platform::Console::setSink([](const std::string&) {});
        return true;
    }();
    (void)silenced;
}

// A folder of this process's own, in memory where the system offers it.
inline const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path shm = "/dev/shm";
        std::error_code error;
        const auto base = std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zarvish-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes the input as `name` in the scratch folder and answers its path.
inline std::filesystem::path writeScratch(const std::string& name, std::string_view contents)
{
    const auto file = scratchFolder() / name;
    if (!platform::writeFileAtomically(file, contents)) std::abort();
    return file;
}

}  // namespace fuzzing
