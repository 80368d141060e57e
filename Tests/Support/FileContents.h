#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Foundation/FileSystem.h"

// The whole contents of a file a test wrote or expects, whatever its size; nothing when
// it is missing or unreadable.
inline std::optional<std::string> fileContents(const std::filesystem::path& path)
{
    return platform::readFile(path, std::size_t{1} << 30);
}
