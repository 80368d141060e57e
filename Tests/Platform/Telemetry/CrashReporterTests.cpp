#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Telemetry/AppServices.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "Support/FileContents.h"
#include "Support/ReleaseContracts.h"

using platform::AppServices;

namespace {
class CrashReporterTests : public testing::Test {
protected:
    void SetUp() override
    {
        previousDataDirectory_ = platform::AppPaths::dataDirectory();
        directory_ = std::filesystem::temp_directory_path() / ("crash-reporter-tests-" + std::to_string(::getpid()));
        std::filesystem::remove_all(directory_);
        platform::AppPaths::setDataDirectory(directory_);
    }

    void TearDown() override
    {
        platform::CrashReporter::uninstall();
        platform::AppPaths::setDataDirectory(previousDataDirectory_);
        std::filesystem::remove_all(directory_);
    }

    std::filesystem::path directory_;
    std::filesystem::path previousDataDirectory_;
};
}  // namespace

TEST_F(CrashReporterTests, AFatalSignalLeavesAReportThatTheNextLaunchNamesOnce)
{
    // The child configures as a launch does and then dies.
    EXPECT_EXIT(
        {
            AppServices::configure();
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");

    platform::ConsoleCapture console;
    AppServices::configure();
    EXPECT_TRUE(platform::CrashReporter::isInstalled());
    const auto lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "Crash report from the last run: ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    const std::filesystem::path report = lines[0].substr(prefix.size());
    EXPECT_EQ(report.parent_path(), AppServices::crashReportsDirectory());
    const auto text = fileContents(report);
    ASSERT_TRUE(text) << report;
    EXPECT_NE(text->find("Signal: SIGSEGV (11)\n"), std::string::npos) << *text;
    const auto backtrace = text->find("Backtrace:\n");
    ASSERT_NE(backtrace, std::string::npos) << *text;
    EXPECT_GT(text->size(), backtrace + 20) << "the backtrace has frames";

    AppServices::configure();
    EXPECT_TRUE(console.lines().empty()) << "a report is announced once";
}

TEST_F(CrashReporterTests, EachFatalSignalIsReportedUnderItsName)
{
    const auto reports = AppServices::crashReportsDirectory();
    const std::map<int, std::string> signals = {
        {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}};
    for (const auto& [signal, name] : signals) {
        EXPECT_EXIT(
            {
                platform::CrashReporter::install(reports);
                std::raise(signal);
            },
            testing::KilledBySignal(signal), "")
            << name;
    }
    platform::ConsoleCapture console;
    const auto announced = platform::CrashReporter::announceNewReports(reports);
    ASSERT_EQ(announced.size(), signals.size());
    std::map<std::string, int> reportsPerSignal;
    for (const auto& report : announced) {
        const auto text = fileContents(report).value_or("");
        for (const auto& [signal, name] : signals) {
            if (text.find("Signal: " + name + " (" + std::to_string(signal) + ")\n") != std::string::npos) {
                ++reportsPerSignal[name];
            }
        }
    }
    for (const auto& [signal, name] : signals) EXPECT_EQ(reportsPerSignal[name], 1) << name;
}

TEST_F(CrashReporterTests, OnlyTheNewestAnnouncedReportsAreKept)
{
    const auto reports = AppServices::crashReportsDirectory();
    for (int index = 0; index < 14; ++index) {
        ASSERT_TRUE(platform::writeFileAtomically(reports / ("crash-17000000" + std::to_string(10 + index) + "-1.txt"),
                                                  "Crash report\n"));
    }
    platform::ConsoleCapture console;
    const auto announced = platform::CrashReporter::announceNewReports(reports);
    EXPECT_EQ(announced.size(), 14u);
    EXPECT_EQ(console.lines().size(), 14u);
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(reports)) {
        ++left;
        EXPECT_GE(entry.path().filename().string(), "crash-1700000014-1.seen.txt");
    }
    EXPECT_EQ(left, 10u);
}

TEST_F(CrashReporterTests, ABrokenContractInAReleaseBuildLeavesAReportAndTheProcessGoesOn)
{
    const auto reports = AppServices::crashReportsDirectory();
    platform::CrashReporter::install(reports);
    {
        ReleaseContracts release;
        platform::ConsoleCapture console;
        EXPECT_FALSE(ZARVISH_EXPECTS(reports.empty(), "the folder is named"));
        EXPECT_EQ(console.lines().size(), 1u);
    }
    platform::CrashReporter::uninstall();

    platform::ConsoleCapture console;
    const auto announced = platform::CrashReporter::announceNewReports(reports);
    ASSERT_EQ(announced.size(), 1u);
    const auto text = fileContents(announced[0]).value_or("");
    EXPECT_NE(text.find("Contract: the folder is named\nPlace: Tests/Platform/Telemetry/CrashReporterTests.cpp:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Backtrace:\n"), std::string::npos) << text;
}
