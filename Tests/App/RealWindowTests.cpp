#include <gtest/gtest.h>

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Support/AutomationProcess.h"
#include "Support/EnvironmentScope.h"
#include "Support/TemporaryDirectory.h"

// Zarvish in a real window on an X display, driven by the automation driver, with what the
// X server shows compared to the driver's own screenshot. The display comes from the
// `RealWindow` CTest test, which runs these tests under xvfb-run; elsewhere they skip.
//
// The driver runs on virtual time: nothing changes between the driver's screenshot and the
// grab from the server, so any difference is a frame the window did not show.

namespace {

using nlohmann::json;

constexpr const char* kWindowTitle = "Zarvish";

// The share of pixels that may differ by more than the anti-aliasing tolerance (text and
// curves are drawn once into the window and once into the screenshot).
constexpr double kMostDifferentShare = 0.005;
constexpr int kChannelTolerance = 40;

struct Difference {
    int differentPixels = 0;
    int totalPixels = 0;
    [[nodiscard]] double share() const { return totalPixels ? double(differentPixels) / totalPixels : 1; }
};

Difference compare(const QImage& shown, const QImage& expected)
{
    Difference difference;
    difference.totalPixels = expected.width() * expected.height();
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QColor a(shown.pixel(x, y));
            const QColor b(expected.pixel(x, y));
            const int most =
                std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            if (most > kChannelTolerance) ++difference.differentPixels;
        }
    }
    return difference;
}

class RealWindowTests : public testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "needs an X display; the RealWindow CTest test runs this under xvfb-run";
        }
    }

    // The driver's screenshot and the X server's picture of the window, compared.
    void expectWindowShowsScreenshot(AutomationProcess& app, const std::string& name)
    {
        const auto screenshot = folder_ / (name + ".png");
        const auto grabbed = folder_ / (name + "-x.png");
        ASSERT_EQ(app.sendCommand({{"cmd", "screenshot"}, {"path", screenshot.string()}})["ok"], true) << name;
        QProcess grab;
        grab.start(QString::fromStdString(AutomationProcess::builtExecutable("zarvish-x-grab").string()),
                   {kWindowTitle, QString::fromStdString(grabbed.string())});
        ASSERT_TRUE(grab.waitForFinished(10'000)) << name;
        ASSERT_EQ(grab.exitCode(), 0) << name << ": " << grab.readAllStandardError().toStdString();

        const QImage expected(QString::fromStdString(screenshot.string()));
        const QImage shown(QString::fromStdString(grabbed.string()));
        ASSERT_FALSE(expected.isNull()) << name;
        ASSERT_EQ(shown.size(), expected.size()) << name << ": the window is not the device's size";
        const Difference difference = compare(shown, expected);
        EXPECT_LE(difference.share(), kMostDifferentShare)
            << name << ": " << difference.differentPixels << " of " << difference.totalPixels << " pixels differ; see "
            << screenshot << " and " << grabbed;
        pictures_.push_back(expected);
    }

    TemporaryDirectory folder_;
    std::vector<QImage> pictures_;
};

TEST_F(RealWindowTests, TheWindowShowsWhatTheDriverSeesAtLaunchOnboardingAndInAGame)
{
    const auto data = folder_ / "data";
    EnvironmentScope platform("QT_QPA_PLATFORM", "xcb");
    AutomationProcess app(AutomationProcess::builtExecutable("zarvish"),
                          {"--automation", "--virtual-time", "--data-dir", QString::fromStdString(data.string())});
    ASSERT_TRUE(app.started());

    EXPECT_EQ(app.sendCommand({{"cmd", "idle"}})["ok"], true);
    expectWindowShowsScreenshot(app, "launch");

    app.sendCommand({{"cmd", "advance"}, {"ms", 3000}});
    ASSERT_EQ(app.sendCommand({{"cmd", "find"}, {"text", "Continue"}})["views"].size(), 1u)
        << "the first launch routes to the onboarding";
    expectWindowShowsScreenshot(app, "onboarding");

    // Through the onboarding to a game of the first pack, and one card swiped away.
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(app.sendCommand({{"cmd", "tap"}, {"text", "Continue"}})["ok"], true) << "page " << page;
        app.sendCommand({{"cmd", "advance"}, {"ms", 1000}});
    }
    // A tile, tapped in its upper part (its centre holds the pack's picture).
    const json tiles = app.sendCommand({{"cmd", "find"}, {"type", "CategoryCollectionViewCell"}})["views"];
    const auto first = std::find_if(tiles.begin(), tiles.end(), [](const json& tile) { return tile["index"] == 0; });
    ASSERT_NE(first, tiles.end());
    const json frame = (*first)["frame"];
    EXPECT_EQ(app.sendCommand({{"cmd", "tap"},
                               {"x", frame[0].get<double>() + frame[2].get<double>() / 2},
                               {"y", frame[1].get<double>() + frame[3].get<double>() / 4}})["ok"],
              true);
    EXPECT_EQ(app.sendCommand({{"cmd", "tap"}, {"id", "playButton"}})["ok"], true);
    app.sendCommand({{"cmd", "advance"}, {"ms", 1000}});
    ASSERT_EQ(app.sendCommand({{"cmd", "screens"}})["stack"].back(), "CardViewController");
    expectWindowShowsScreenshot(app, "card");
    EXPECT_EQ(app.sendCommand({{"cmd", "swipe"}, {"direction", "left"}})["ok"], true);
    // Frames that repaint only what changed must leave no trace of where the card was.
    app.sendCommand({{"cmd", "advance"}, {"ms", 60}});
    expectWindowShowsScreenshot(app, "flying");
    app.sendCommand({{"cmd", "advance"}, {"ms", 1000}});
    expectWindowShowsScreenshot(app, "swiped");

    // Different pictures each time: a window that stood still could not match them all.
    ASSERT_EQ(pictures_.size(), 5u);
    for (std::size_t index = 1; index < pictures_.size(); ++index) {
        EXPECT_GT(compare(pictures_[index], pictures_[index - 1]).share(), 0.01) << "picture " << index;
    }

    app.sendCommand({{"cmd", "quit"}});
    EXPECT_TRUE(app.waitForExit(10'000));
}

// A window manager runs on the display: it has set the root's _NET_SUPPORTING_WM_CHECK.
bool windowManagerRuns()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool runs = false;
    if (connection && !xcb_connection_has_error(connection)) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (atom && atom->atom != XCB_ATOM_NONE && screen) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            runs = property && xcb_get_property_value_length(property) > 0;
            std::free(property);
        }
        std::free(atom);
    }
    if (connection) xcb_disconnect(connection);
    return runs;
}

// What `xdotool arguments...` prints, trimmed; empty when it fails.
std::string xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(5'000) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput().trimmed().toStdString();
}

// Asks `done` again every 50 ms of real time until it holds or `deadline` passes.
bool waitUntil(const std::function<bool()>& done, int deadlineMilliseconds = 10'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMilliseconds) return false;
        QThread::msleep(50);
    }
    return true;
}

// The game as the desktop runs it, under a window manager, driven as a user would: a
// minimised window is brought back and made active by a link handed over by a second
// start, which passes on its startup id and ends.
TEST_F(RealWindowTests, ALinkHandedToTheRunningGameBringsItsMinimisedWindowForward)
{
    if (QStandardPaths::findExecutable("openbox").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "needs openbox and xdotool (Scripts/install-dependencies)";
    }
    QProcess manager;
    manager.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(manager.waitForStarted(5'000));
    ASSERT_TRUE(waitUntil(windowManagerRuns)) << "openbox did not take the display";

    const auto runtime = folder_ / "runtime";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    EnvironmentScope platform("QT_QPA_PLATFORM", "xcb");
    EnvironmentScope runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
    const QString data = QString::fromStdString((folder_ / "data").string());
    const QString executable = QString::fromStdString(AutomationProcess::builtExecutable("zarvish").string());
    QProcess game;
    game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    game.start(executable, {"--data-dir", data});
    ASSERT_TRUE(game.waitForStarted(5'000));

    std::string window;
    ASSERT_TRUE(waitUntil([&] {
        window = xdotool({"search", "--onlyvisible", "--name", kWindowTitle});
        return !window.empty() && window.find('\n') == std::string::npos;
    })) << "the game's window did not show";
    ASSERT_TRUE(waitUntil([&] { return xdotool({"getactivewindow"}) == window; })) << "a new window is active";

    xdotool({"windowminimize", QString::fromStdString(window)});
    ASSERT_TRUE(waitUntil([&] {
        return xdotool({"search", "--onlyvisible", "--name", kWindowTitle}).empty();
    })) << "the window did not minimise";

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESKTOP_STARTUP_ID", "zarvish-test-1_TIME0");
    second.setProcessEnvironment(environment);
    second.start(executable, {"--data-dir", data, "zarvish://home"});
    ASSERT_TRUE(second.waitForFinished(10'000));
    EXPECT_EQ(second.exitCode(), 0) << "the second start hands the link over and ends";

    EXPECT_TRUE(waitUntil([&] {
        return xdotool({"search", "--onlyvisible", "--name", kWindowTitle}) == window;
    })) << "the window stayed minimised";
    EXPECT_TRUE(waitUntil([&] { return xdotool({"getactivewindow"}) == window; })) << "the window is not active";

    game.terminate();
    if (!game.waitForFinished(10'000)) game.kill();
    manager.terminate();
    if (!manager.waitForFinished(5'000)) manager.kill();
    manager.waitForFinished(5'000);
}

}  // namespace
