#include "Platform/Automation/AutomationDriver.h"

#include <string>

#include "Platform/Automation/AutomationSession.h"

namespace platform {

int AutomationDriver::run(std::istream& input, std::FILE* output) {
    std::string line;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const nlohmann::json answer = session_.performLine(line);
        const std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::fwrite(text.data(), 1, text.size(), output);
        std::fflush(output);
        if (session_.quitRequested()) break;
    }
    return 0;
}

}  // namespace platform
