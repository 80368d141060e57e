#include <memory>

#include "App/AppDelegate.h"
#include "App/AutomationCommands.h"
#include "App/AutomationDescribers.h"
#include "App/Tour.h"
#include "Platform/Launcher/ApplicationLauncher.h"

int main(int argc, char** argv)
{
    installAutomationDescribers();
    installAutomationCommands();
    return platform::runApplication(
        argc, argv, [] { return std::make_shared<AppDelegate>(); }, runTour);
}
