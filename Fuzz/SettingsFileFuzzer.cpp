// The information dictionary and the user's settings file, layered as at start-up.
#include "FuzzSupport.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeploymentSettings.h"

// The same text serves as the bundle's dictionary and as the user's settings, so both layers hold
// equal keys in each run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    const auto input = fuzzing::text(data, size);
    const auto bundleFolder = fuzzing::scratchFolder() / "bundle";
    const auto configFolder = fuzzing::scratchFolder() / "config";
    platform::writeFileAtomically(bundleFolder / "Info.json", input);
    platform::writeFileAtomically(configFolder / "settings.json", input);
    // Must come before the load below, which is handed the bundle and one fixed pair but no path
    // to the settings file.
    platform::AppPaths::setConfigDirectory(configFolder);
    const platform::Bundle bundle(bundleFolder);
    (void)bundle.displayName();
    (void)bundle.infoInteger("RemoteConfigWaitSeconds");
    // Needs the bundle, and so the Info.json written above.
    platform::DeploymentSettings::load(bundle, {{"clock.start", "0"}});
    (void)platform::DeploymentSettings::string("RemoteConfigURL");
    return 0;
}
