/*
 * Turns each call into one JSON command for the child process and picks the wanted member out of
 * the answer. The child runs on virtual time, so a step that needs time to pass has to send an
 * advance as well, as tapAndSettle and reachHome do.
 */
#include "Support/ZarvishProcess.h"

#include <gtest/gtest.h>

using nlohmann::json;

ZarvishProcess::ZarvishProcess(const std::filesystem::path& dataFolder, const QStringList& more)
    : AutomationProcess(builtExecutable("zarvish"), QStringList{"--automation", "--virtual-time", "--data-dir",
                                                                QString::fromStdString(dataFolder.string())} +
                                                        more)
{
}

json ZarvishProcess::advance(int ms)
{
    return sendCommand({{"cmd", "advance"}, {"ms", ms}});
}

json ZarvishProcess::stack()
{
    return sendCommand({{"cmd", "screens"}})["stack"];
}

std::vector<std::string> ZarvishProcess::console()
{
    return sendCommand({{"cmd", "console"}})["lines"].get<std::vector<std::string>>();
}

json ZarvishProcess::defaults()
{
    return sendCommand({{"cmd", "defaults"}})["values"];
}

json ZarvishProcess::platform()
{
    return sendCommand({{"cmd", "platform"}});
}

json ZarvishProcess::lifeCycle(const char* event)
{
    return sendCommand({{"cmd", "app"}, {"event", event}});
}

json ZarvishProcess::tap(const json& query)
{
    // A copy, so the caller's query stays as it was; a "cmd" already in it is overwritten.
    json command = query;
    command["cmd"] = "tap";
    return sendCommand(command);
}

json ZarvishProcess::tapAndSettle(const json& query)
{
    // Kept from before the advance, so "ok" tells whether the tap worked.
    const json answer = tap(query);
    advance(1000);
    return answer;
}

json ZarvishProcess::find(const json& query)
{
    json command = query;
    command["cmd"] = "find";
    return sendCommand(command)["views"];
}

void ZarvishProcess::finishOnboarding()
{
    // A failed press is recorded with its page number and the loop goes on, so later presses may
    // fail as a consequence.
    for (int page = 0; page < 3; ++page) EXPECT_EQ(tapAndSettle({{"text", "Continue"}})["ok"], true) << "page " << page;
}

void ZarvishProcess::reachHome()
{
    advance(2600);
    finishOnboarding();
}

void ZarvishProcess::quit()
{
    send(R"({"cmd":"quit"})");
    waitForExit(10'000);
}
