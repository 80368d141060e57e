#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What the application hands a module when it loads it: the module is built without the
// platform's libraries, so it reaches the main queue through this.
struct ModuleHost {
    // Runs `task` on the main queue; callable from any thread.
    void (*postToMain)(std::function<void()> task) = nullptr;
};

// The platform's backends that are built as modules of their own and loaded on first
// use: `libzarvish-<name>.so`, whose entry `zarvish_<name>_backend(const ModuleHost*)`
// answers the backend object. Their libraries (the speech engine, sound output, the HTTP
// stack) stay out of the process until something needs them, so that nothing of them
// stands between the start and the first frame. Main thread only; a loaded module is
// never unloaded.
class PlatformModule {
public:
    // The environment variable that names the one folder to load modules from (tests,
    // a relocated installation).
    static constexpr const char* kFolderVariable = "ZARVISH_MODULES";

    // The backend object of module `name`, loading it on the first call. When the module
    // cannot be found or loaded, or has no entry, it is null and one console line says
    // why and what follows from it (`consequence`, such as "speech is off"); later calls
    // answer null without a further line.
    [[nodiscard]] static void* backend(const std::string& name, const std::string& consequence);

    // Whether module `name` has been loaded (or provided) already; loads nothing.
    [[nodiscard]] static bool isLoaded(const std::string& name);

    // Makes `backend` the backend of module `name`, without loading anything: for
    // programs that link the backend itself (the tests). Null forgets it again.
    static void provide(const std::string& name, void* backend);

    // The host handed to modules.
    [[nodiscard]] static const ModuleHost& host();

    // Where modules are looked for, first to last: the folder of `kFolderVariable` alone
    // when it is set; else the executable's own folder (the build tree), then
    // `../lib/games/<executable's file name>` from it (the installed game: /usr/games/zarvish
    // loads /usr/lib/games/zarvish/) and `../lib/<executable's file name>`.
    [[nodiscard]] static std::vector<std::filesystem::path> searchFolders();

    // The file name of module `name`.
    [[nodiscard]] static std::string fileName(const std::string& name);
};

}  // namespace platform
