#pragma once

// Adds the application's own commands to the automation driver: `party` (`state` on or
// off) lets phones join as the window's action does and answers `url` and `phones`.
// Called once by `main`, before the launcher starts a session.
void installAutomationCommands();
