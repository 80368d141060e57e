#include "App/AutomationCommands.h"

#include "App/PartyCoordinator.h"
#include "Platform/Automation/AutomationSession.h"

void installAutomationCommands()
{
    platform::AutomationSession::addCommand("party", [](const nlohmann::json& command) {
        const auto state = command.find("state");
        if (state == command.end() || !state->is_string() || (*state != "on" && *state != "off")) {
            return platform::AutomationSession::errorAnswer("party needs \"state\": on or off");
        }
        auto& party = PartyCoordinator::shared();
        if (*state == "on") {
            if (!party.turnOn()) return platform::AutomationSession::errorAnswer("phones cannot join (see console)");
        } else {
            party.turnOff();
        }
        const auto url = party.url();
        return platform::AutomationSession::okAnswer(
            {{"url", url ? nlohmann::json(*url) : nlohmann::json(nullptr)}, {"phones", party.phones()}});
    });
}
