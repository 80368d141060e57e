#pragma once

#include <string>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Support/TemporaryDirectory.h"

// Makes a fresh temporary folder the main bundle for one test; files are added with
// `write`. The built-in resources come back when it goes away.
class ResourceFolder {
public:
    ResourceFolder()
    {
        platform::AppPaths::setResourcesDirectory(folder_.path());
        platform::Bundle::reloadMain();
    }
    ~ResourceFolder()
    {
        platform::AppPaths::setResourcesDirectory({});
        platform::Bundle::reloadMain();
    }

    void write(const std::string& name, const std::string& contents) const { folder_.write(name, contents); }
    [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }

private:
    TemporaryDirectory folder_;
};
