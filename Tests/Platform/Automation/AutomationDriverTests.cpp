/*
 * Exercises the automation line protocol twice: against a spawned demo executable, and in process
 * with a driver that reads a string stream and writes to a temporary C file. The child tests
 * compare the JSON answers, a rendered picture, the exit code and what is left on the standard
 * streams. The in-process test checks how many answers come and in which order. The first child
 * test is one continuous session, so its later answers depend on the taps and the time advance
 * sent before them.
 */
#include "Platform/Automation/AutomationDriver.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include "Support/AutomationProcess.h"

#include "Platform/Automation/AutomationSession.h"
#include "Platform/Host/HostWindow.h"
#include "Support/TemporaryDirectory.h"

namespace {

using nlohmann::json;

std::filesystem::path demoTool()
{
    return AutomationProcess::builtExecutable("zarvish-automation-demo");
}

// The demo tool as a child process speaking the line protocol.
class DemoProcess : public AutomationProcess {
public:
    explicit DemoProcess(const QStringList& arguments) : AutomationProcess(demoTool(), arguments) {}
};

TEST(AutomationDriverEndToEnd, DrivesAChildProcessLineByLine)
{
    TemporaryDirectory folder;
    // The launch count expected further down is 1, which needs a data folder that no earlier run
    // has written to.
    DemoProcess demo({"--automation", "--virtual-time", "--data-dir", QString::fromStdString(folder.path().string()),
                      "--set", "clock.start=1900000000"});
    ASSERT_TRUE(demo.started()) << demoTool();

    EXPECT_EQ(demo.send(R"({"cmd":"screens"})")["stack"], (json{"DemoHomeViewController"}));
    EXPECT_EQ(demo.send(R"({"cmd":"tap","text":"Next"})")["hit"]["id"], "nextButton");
    // The answer counts from the start of the run, not from clock.start: one advance of 500 gives
    // 500.
    EXPECT_EQ(demo.send(R"({"cmd":"advance","ms":500})"), (json{{"ok", true}, {"now_ms", 500}}));
    EXPECT_EQ(demo.send(R"({"cmd":"screens"})")["stack"], (json{"DemoHomeViewController", "DemoDetailViewController"}));
    // Bad input is answered, not fatal: the child has to keep replying after these two lines for
    // the rest of the test to work.
    EXPECT_EQ(demo.send("this is not json")["ok"], false);
    EXPECT_EQ(demo.send(R"({"cmd":"tap","id":"missing"})")["ok"], false);

    // Console lines come through `console`, never on standard output.
    EXPECT_EQ(demo.send(R"({"cmd":"console"})")["lines"], (json{"Launched 1", "Became active", "Next tapped"}));
    EXPECT_EQ(demo.send(R"({"cmd":"defaults"})")["values"], (json{{"launchCount", "1"}}));

    const json button = demo.send(R"({"cmd":"find","id":"presentButton"})")["views"][0];
    EXPECT_EQ(button["background"], "#E04030");
    const auto shot = folder / "detail.png";
    EXPECT_EQ(demo.send(R"({"cmd":"screenshot","path":")" + shot.string() + R"("})")["ok"], true);
    const QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    // Frames are in points and the picture has two pixels per point. The sample lies 12 points in
    // from the left edge at half height: a frame of [20, 100, 200, 40] would give pixel (64, 240).
    const int x = static_cast<int>((button["frame"][0].get<double>() + 12) * 2);
    const int y = static_cast<int>((button["frame"][1].get<double>() + button["frame"][3].get<double>() / 2) * 2);
    EXPECT_EQ(QColor(image.pixel(x, y)), QColor(0xE0, 0x40, 0x30));
    // A second place with another expected colour, so a picture filled with one colour cannot
    // pass.
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(0x40, 0x20, 0x60));

    EXPECT_EQ(demo.send(R"({"cmd":"quit"})"), (json{{"ok", true}}));
    ASSERT_TRUE(demo.waitForExit(10'000));
    EXPECT_EQ(demo.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.process().exitCode(), 0);
    EXPECT_TRUE(demo.process().readAllStandardOutput().isEmpty());
}

TEST(AutomationDriverEndToEnd, ABadCommandLineSaysSoOnOneLineWithStatusTwo)
{
    DemoProcess demo({"--automation", "--frobnicate"});
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.waitForExit(10'000));
    EXPECT_EQ(demo.process().exitCode(), 2);
    // Qt may say something about the environment first; the last line is ours.
    const std::string errors = demo.process().readAllStandardError().toStdString();
    // The first form begins with a line break, so the message must start its own line when other
    // text precedes it; the second covers a stream holding nothing else.
    EXPECT_TRUE(errors.ends_with("\nzarvish: unknown option --frobnicate (see --help)\n") ||
                errors == "zarvish: unknown option --frobnicate (see --help)\n")
        << errors;
}

TEST(AutomationDriver, AnswersEachLineInOrderAndStopsAtQuit)
{
    platform::AutomationSession session({nullptr,
                                         true,
                                         2,
                                         {},
                                         [](const std::filesystem::path& path, double ratio) {
                                             return platform::HostWindow::writeScreenshot(path, ratio);
                                         },
                                         std::nullopt});
    // The empty line gets an answer too, and the carriage return before the third line break does
    // no harm. The request after quit gets none, so five lines yield four answers.
    std::istringstream input("{\"cmd\":\"idle\"}\n\n{\"cmd\":\"nope\"}\r\n{\"cmd\":\"quit\"}\n{\"cmd\":\"idle\"}\n");
    std::FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(platform::AutomationDriver(session).run(input, output), 0);
    // The driver has left the position at the end of what it wrote; reading the same stream has to
    // start from the beginning.
    std::rewind(output);
    std::vector<json> answers;
    // One fgets call takes at most 4095 characters, so a longer answer would arrive in pieces and
    // fail to parse.
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, output)) answers.push_back(json::parse(buffer));
    std::fclose(output);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0], (json{{"ok", true}}));
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[2]["error"], "unknown command \"nope\"");
    EXPECT_EQ(answers[3], (json{{"ok", true}}));
}

}  // namespace
