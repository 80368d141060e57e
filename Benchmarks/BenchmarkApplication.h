#pragma once

#include <functional>
#include <string>

namespace platform {
class AutomationSession;
class Window;
}  // namespace platform

// The real application, launched in this process as the screenshot tour launches it:
// a fresh installation on virtual time, off screen. The frame benchmarks drive it
// through the automation session to the screen they measure. Main thread only.
class BenchmarkApplication {
public:
    // Launches the application, runs `body` with it, and ends it.
    static int run(int argc, char** argv, const std::function<void()>& body);

    [[nodiscard]] static platform::AutomationSession& session();
    [[nodiscard]] static platform::Window& window();

    // Lets virtual time pass.
    static void advance(long long milliseconds);
    // The name of the screen on top of the navigation stack.
    [[nodiscard]] static std::string topScreen();
    // Brings the application to the home (the Zarvish tab) or to a game of four packs,
    // closing an ad or an alert in the way. Answers false, with a line on standard error,
    // when it cannot get there; the benchmark that asked must stop with an error, and the
    // program then fails (`lostAScreen`).
    static bool showHome();
    static bool showGame();
    // Closes the game's rating question, an interstitial by its close button and an alert
    // by its "No" (else its "OK"); answers whether there was any.
    static bool closePresented();
    // Whether a screen did not show in this run.
    [[nodiscard]] static bool lostAScreen();
};
