#pragma once

#include <filesystem>

namespace platform {

// The one-time configuration of the platform's application services, called first at
// launch, before anything else may crash: installs the crash reporter for the
// `crash-reports` folder of the data folder and announces the reports that earlier runs
// left there (one console line each). Calling it again does the same for the data folder
// of that moment.
class AppServices {
public:
    static void configure();

    [[nodiscard]] static bool isConfigured();

    [[nodiscard]] static std::filesystem::path crashReportsDirectory();
};

}  // namespace platform
