#include "Platform/Foundation/AppPaths.h"

#include <QStandardPaths>

#include <cstdlib>
#include "Platform/Foundation/Bundle.h"

namespace platform {

namespace {
struct Folders {
    std::filesystem::path data;
    bool dataGiven = false;  // set by `setDataDirectory`, not the platform's default
    std::filesystem::path config;
    std::filesystem::path resources;
};

Folders& folders()
{
    static Folders instance;
    return instance;
}

// Where an installed copy keeps its resources, from the folder of its executable
// (`/usr/games/zarvish` reads `/usr/share/zarvish`).
constexpr const char* kInstalledResourcesFromExecutable = "../share";

// The resources beside an installed executable, if this executable is installed; a copy
// in the build tree has none there and uses the build's `Resources/`.
std::filesystem::path defaultResourcesFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            (executable.parent_path() / kInstalledResourcesFromExecutable / executable.filename()).lexically_normal();
        if (std::filesystem::is_regular_file(installed / "Info.json", error)) return installed;
    }
    return ZARVISH_RESOURCES_DIR;
}

// The application's own folder inside the platform's generic one.
std::filesystem::path standardFolder(QStandardPaths::StandardLocation location, const char* homeFallback)
{
    const std::string name = Bundle::main().executableName();
    const QString found = QStandardPaths::writableLocation(location);
    if (!found.isEmpty()) return std::filesystem::path(found.toStdString()) / name;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / homeFallback / name;
}
}  // namespace

std::filesystem::path AppPaths::dataDirectory()
{
    if (folders().data.empty()) folders().data = standardFolder(QStandardPaths::GenericDataLocation, ".local/share");
    return folders().data;
}

std::filesystem::path AppPaths::cacheDirectory()
{
    if (folders().dataGiven) return folders().data / "caches";
    return standardFolder(QStandardPaths::GenericCacheLocation, ".cache");
}

void AppPaths::setDataDirectory(std::filesystem::path directory)
{
    folders().dataGiven = true;
    folders().data = std::move(directory);
}

std::filesystem::path AppPaths::configDirectory()
{
    if (folders().config.empty()) folders().config = standardFolder(QStandardPaths::GenericConfigLocation, ".config");
    return folders().config;
}

void AppPaths::setConfigDirectory(std::filesystem::path directory)
{
    folders().config = std::move(directory);
}

std::filesystem::path AppPaths::resourcesDirectory()
{
    if (folders().resources.empty()) folders().resources = defaultResourcesFolder();
    return folders().resources;
}

void AppPaths::setResourcesDirectory(std::filesystem::path directory)
{
    folders().resources = std::move(directory);
}

}  // namespace platform
