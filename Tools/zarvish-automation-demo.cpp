// The automation demo application: the test application of
// Tests/Platform/Automation/AutomationDemoApplication.h under the real host, so that the
// stdin/stdout driver can be tested end to end in a child process.

#include "Platform/Automation/AutomationDemoApplication.h"
#include "Platform/Automation/AutomationSession.h"
#include "Platform/Launcher/ApplicationLauncher.h"

int main(int argc, char** argv)
{
    return platform::runApplication(
        argc, argv, [] { return std::make_shared<automation_demo::DemoApplicationDelegate>(); },
        [](platform::AutomationSession& session, const std::filesystem::path& directory) {
            session.advance(100);
            session.screenshot(directory / "01-home.png");
            session.tap(platform::ViewQuery::byId("nextButton"));
            session.advance(500);
            session.screenshot(directory / "02-detail.png");
        });
}
