#pragma once

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Support/TemporaryDirectory.h"

// Points the data folder at a fresh temporary folder for one test: a fresh
// installation, with the settings store reopened there.
class IsolatedDataFolder {
public:
    IsolatedDataFolder()
    {
        platform::AppPaths::setDataDirectory(folder_.path());
        platform::UserDefaults::resetStandard();
    }
    ~IsolatedDataFolder()
    {
        platform::UserDefaults::resetStandard();
        platform::AppPaths::setDataDirectory({});
    }

    [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }
    [[nodiscard]] platform::UserDefaults& store() const { return platform::UserDefaults::standard(); }

private:
    TemporaryDirectory folder_;
};
