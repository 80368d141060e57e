#pragma once

#include <filesystem>
#include <vector>

#include "Platform/Foundation/Contract.h"

namespace platform {

// Leaves a report of a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) in a folder:
// `crash-<unix seconds>-<pid>.txt` with the signal, the time and a backtrace. The handler
// uses only async-signal-safe calls on an alternate stack, then lets the signal take its
// default course, so the process still ends as it would have.
//
// While installed it also observes the contracts that a release build reports (see
// `Contract`): each leaves a report of its own, `crash-<unix seconds>-<pid>-contract<n>.txt`
// with the contract's text and place and a backtrace, and the process goes on.
class CrashReporter {
public:
    // Installs the handlers, writing reports into `reportsDirectory` (created now). Calling
    // it again moves later reports to the new folder. Nothing in a process that saves no
    // files (`savesFiles`).
    static void install(const std::filesystem::path& reportsDirectory);

    // Restores the handlers that were in place before `install`. For tests.
    static void uninstall();

    [[nodiscard]] static bool isInstalled();

    // Leaves the report of a broken contract (what the installed reporter does for each
    // one that `Contract` reports). Nothing when not installed.
    static void noteBrokenContract(const Contract::Breach& breach);

    // Prints "Crash report from the last run: <path>" once for each report in the folder
    // that was not announced before, and marks it as announced by renaming it to
    // `….seen.txt` (the printed path is the new name). Answers the printed paths. Keeps the
    // newest announced reports and deletes older ones beyond a few.
    static std::vector<std::filesystem::path> announceNewReports(const std::filesystem::path& reportsDirectory);
};

}  // namespace platform
