#include "Platform/Foundation/PlatformModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {

// What became of each module asked for: its backend, or null once it failed.
std::map<std::string, void*>& modules()
{
    static std::map<std::string, void*> known;
    return known;
}

void postToMain(std::function<void()> task)
{
    (void)MainQueue::postToMain(std::move(task));
}

using Entry = void* (*)(const ModuleHost*);

void* load(const std::string& name, std::string& problem)
{
    const std::string file = PlatformModule::fileName(name);
    std::optional<std::filesystem::path> found;
    for (const auto& folder : PlatformModule::searchFolders()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / file, error)) {
            found = folder / file;
            break;
        }
    }
    if (!found) {
        std::string folders;
        for (const auto& folder : PlatformModule::searchFolders()) {
            folders += (folders.empty() ? "" : ", ") + folder.string();
        }
        problem = file + " is not in " + folders;
        return nullptr;
    }
    // Local: the module's symbols stay its own; now: a missing symbol fails here, not later.
    void* library = ::dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        problem = found->string() + " cannot be loaded (" + (reason ? reason : "no reason given") + ")";
        return nullptr;
    }
    const std::string entryName = "zarvish_" + name + "_backend";
    auto* entry = reinterpret_cast<Entry>(::dlsym(library, entryName.c_str()));
    void* backend = entry ? entry(&PlatformModule::host()) : nullptr;
    if (!backend) problem = found->string() + (entry ? " answered no backend" : " has no " + entryName);
    return backend;
}

}  // namespace

void* PlatformModule::backend(const std::string& name, const std::string& consequence)
{
    auto& known = modules();
    if (const auto it = known.find(name); it != known.end()) return it->second;
    std::string problem;
    void* backend = load(name, problem);
    if (!backend) Console::print("Module " + name + ": " + problem + "; " + consequence);
    known[name] = backend;
    return backend;
}

bool PlatformModule::isLoaded(const std::string& name)
{
    const auto it = modules().find(name);
    return it != modules().end() && it->second != nullptr;
}

void PlatformModule::provide(const std::string& name, void* backend)
{
    if (backend) {
        modules()[name] = backend;
    } else {
        modules().erase(name);
    }
}

const ModuleHost& PlatformModule::host()
{
    static const ModuleHost host{postToMain};
    return host;
}

std::vector<std::filesystem::path> PlatformModule::searchFolders()
{
    if (const char* folder = std::getenv(kFolderVariable); folder && *folder) return {folder};
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto folder = executable.parent_path();
    return {folder, (folder / "../lib/games" / executable.filename()).lexically_normal(),
            (folder / "../lib" / executable.filename()).lexically_normal()};
}

std::string PlatformModule::fileName(const std::string& name)
{
    return "libzarvish-" + name + ".so";
}

}  // namespace platform
