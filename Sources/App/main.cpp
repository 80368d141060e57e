#include <memory>

#include "App/AppDelegate.h"
#include "App/AutomationCommands.h"
#include "App/AutomationDescribers.h"
#include "App/Tour.h"
#include "Platform/Launcher/ApplicationLauncher.h"
#include "Services/OwnPackModel.h"

int main(int argc, char** argv)
{
    installAutomationDescribers();
    installAutomationCommands();
    platform::FileOpening importPack{"--import-pack",
                                     "imports a pack of your own (checked first; the running game takes it)",
                                     [](const std::filesystem::path& file) -> std::optional<std::string> {
                                         auto parsed = OwnPackModel::read(file);
                                         auto* problem = std::get_if<OwnPackProblem>(&parsed);
                                         if (!problem) return std::nullopt;
                                         problem->file = file.string();
                                         return problem->description();
                                     }};
    return platform::runApplication(
        argc, argv, [] { return std::make_shared<AppDelegate>(); }, runTour, std::move(importPack));
}
