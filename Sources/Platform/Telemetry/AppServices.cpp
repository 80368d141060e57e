#include "Platform/Telemetry/AppServices.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Telemetry/CrashReporter.h"

namespace platform {

namespace {
bool configured = false;
}  // namespace

void AppServices::configure()
{
    const auto reports = crashReportsDirectory();
    CrashReporter::install(reports);
    (void)CrashReporter::announceNewReports(reports);
    configured = true;
}

bool AppServices::isConfigured()
{
    return configured;
}

std::filesystem::path AppServices::crashReportsDirectory()
{
    return AppPaths::dataDirectory() / "crash-reports";
}

}  // namespace platform
