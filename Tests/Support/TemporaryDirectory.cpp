/*
 * Makes a uniquely named folder and later removes it, with a failed removal ignored rather than
 * thrown from the destructor.
 */
#include "Support/TemporaryDirectory.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvish-test-XXXXXX").string();
    // mkdtemp replaces the six X's inside `pattern` itself, so it holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryDirectory::write(const std::string& name, const std::string& contents) const
{
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
    return file;
}
