#pragma once

#include <filesystem>

namespace platform {
class AutomationSession;
}

// The screenshot tour (`zarvish --tour DIR`): walks a fresh installation on virtual time
// from the launch through the onboarding, the home's two tabs and a whole game, writing
// a PNG of each screen into `dir` in order ("01-root.png", "02-onboarding-1.png", ...).
// A step that cannot be reached is reported on standard error and the tour goes on with
// what it can still show.
void runTour(platform::AutomationSession& session, const std::filesystem::path& dir);
