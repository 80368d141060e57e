#pragma once

#include <QStringList>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Support/AutomationProcess.h"

// Zarvish itself under the automation driver, on virtual time, with its own data folder:
// the driver of the end-to-end tests. `more` are further command-line arguments.
class ZarvishProcess : public AutomationProcess {
public:
    explicit ZarvishProcess(const std::filesystem::path& dataFolder, const QStringList& more = {});

    nlohmann::json advance(int ms);
    // The driver's answers: the screen stack, the console lines, the stored settings, what
    // the recording platform services received.
    nlohmann::json stack();
    std::vector<std::string> console();
    nlohmann::json defaults();
    nlohmann::json platform();
    // Sends a life-cycle event ("background", "active", ...).
    nlohmann::json lifeCycle(const char* event);

    // Taps the view `query` finds (the driver's query fields, such as {"id": ...} or
    // {"text": ...}) and answers the driver's answer; time does not pass.
    nlohmann::json tap(const nlohmann::json& query);
    nlohmann::json tapText(const std::string& text) { return tap({{"text", text}}); }
    // Taps, then lets a second pass, long enough for any transition.
    nlohmann::json tapAndSettle(const nlohmann::json& query);
    // The views `query` finds.
    nlohmann::json find(const nlohmann::json& query);

    // The three presses of "Continue" that end the onboarding, a second apart.
    void finishOnboarding();
    // From the launch past the countdown to the home, through the onboarding of a first run.
    void reachHome();
    // Asks the application to quit and waits for it to end.
    void quit();
};
