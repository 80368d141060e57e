#pragma once

// Tells the automation driver what it cannot see by itself in the application's own
// views: a pack tile reports "selected", whether its selected look shows. Called once
// by `main`, before the launcher starts a session.
void installAutomationDescribers();
