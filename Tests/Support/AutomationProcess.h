#pragma once

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

// An application started as a child process under the automation driver
// (`--automation`), spoken to one JSON line at a time. Killed if still running when it
// goes away.
class AutomationProcess {
public:
    AutomationProcess(const std::filesystem::path& executable, const QStringList& arguments);
    ~AutomationProcess();
    AutomationProcess(const AutomationProcess&) = delete;
    AutomationProcess& operator=(const AutomationProcess&) = delete;

    [[nodiscard]] bool started();

    // Sends one command line and answers the one line that comes back (or an object
    // saying why there was none). Qt's events of this process are handled while it waits.
    nlohmann::json send(const std::string& line);
    nlohmann::json send(const char* line) { return send(std::string(line)); }
    nlohmann::json sendCommand(const nlohmann::json& command) { return send(command.dump()); }

    [[nodiscard]] QProcess& process() { return process_; }
    // Waits up to `milliseconds` for the process to end; true once it has ended (also when
    // it ended already, while an answer was awaited).
    bool waitForExit(int milliseconds);

    // The executables built beside the test binary.
    [[nodiscard]] static std::filesystem::path builtExecutable(const std::string& name);

private:
    QProcess process_;
};
