#include "Platform/Foundation/AppPaths.h"

#include <QStandardPaths>
#include <cstdlib>

namespace platform {

namespace {
struct Folders {
    std::filesystem::path data;
    std::filesystem::path config;
    std::filesystem::path resources;
};

Folders& folders()
{
    static Folders instance;
    return instance;
}

std::filesystem::path standardFolder(QStandardPaths::StandardLocation location, const char* homeFallback)
{
    const QString found = QStandardPaths::writableLocation(location);
    if (!found.isEmpty()) {
        std::filesystem::path path = found.toStdString();
        // Without an application name Qt answers the generic folder; keep ours apart.
        if (path.filename() != "zarvish" && path.filename() != "Zarvish") path /= "zarvish";
        return path;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / homeFallback / "zarvish";
}
}  // namespace

std::filesystem::path AppPaths::dataDirectory()
{
    if (folders().data.empty()) folders().data = standardFolder(QStandardPaths::GenericDataLocation, ".local/share");
    return folders().data;
}

void AppPaths::setDataDirectory(std::filesystem::path directory) { folders().data = std::move(directory); }

std::filesystem::path AppPaths::configDirectory()
{
    if (folders().config.empty()) folders().config = standardFolder(QStandardPaths::GenericConfigLocation, ".config");
    return folders().config;
}

void AppPaths::setConfigDirectory(std::filesystem::path directory) { folders().config = std::move(directory); }

std::filesystem::path AppPaths::resourcesDirectory()
{
    if (folders().resources.empty()) folders().resources = ZARVISH_RESOURCES_DIR;
    return folders().resources;
}

void AppPaths::setResourcesDirectory(std::filesystem::path directory) { folders().resources = std::move(directory); }

}  // namespace platform
