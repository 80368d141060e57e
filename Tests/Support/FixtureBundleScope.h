#pragma once

#include <filesystem>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"

namespace testing_support {

// Makes `Tests/Fixtures/<folder>` the main bundle while it exists, then restores the
// resource folder that was in use.
class FixtureBundleScope {
public:
    explicit FixtureBundleScope(const char* folder) : previous_(platform::AppPaths::resourcesDirectory())
    {
        platform::AppPaths::setResourcesDirectory(std::filesystem::path(ZARVISH_TEST_FIXTURES_DIR) / folder);
        platform::Bundle::reloadMain();
    }
    ~FixtureBundleScope()
    {
        platform::AppPaths::setResourcesDirectory(previous_);
        platform::Bundle::reloadMain();
    }
    FixtureBundleScope(const FixtureBundleScope&) = delete;
    FixtureBundleScope& operator=(const FixtureBundleScope&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace testing_support
