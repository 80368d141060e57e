#pragma once

#include <filesystem>

namespace platform {

// Where the application's files live. Set once at start-up from the command line;
// each folder falls back to the platform's standard location.
class AppPaths {
public:
    // The folder of the settings store, caches, logs and crash reports
    // (`--data-dir`, else the platform's application data folder).
    [[nodiscard]] static std::filesystem::path dataDirectory();
    static void setDataDirectory(std::filesystem::path directory);

    // Where the application keeps what it can make again (drawn pictures): `caches` in the
    // data folder when one was given, else the application's folder in the platform's
    // cache folder.
    [[nodiscard]] static std::filesystem::path cacheDirectory();

    // The user's configuration folder for the application (deployment setting overrides).
    [[nodiscard]] static std::filesystem::path configDirectory();
    static void setConfigDirectory(std::filesystem::path directory);

    // The resource folder: `--resources` if given; else, for an installed executable
    // (`PREFIX/games/NAME` or `PREFIX/bin/NAME`), `PREFIX/share/NAME` when it holds an
    // `Info.json`; else `Resources/` of the build.
    [[nodiscard]] static std::filesystem::path resourcesDirectory();
    static void setResourcesDirectory(std::filesystem::path directory);
};

}  // namespace platform
