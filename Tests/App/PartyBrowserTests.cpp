#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Support/TemporaryDirectory.h"

// Two phones' browsers (headless Chromium, driven through chromedriver by
// python3-selenium in party_browser.py) against the whole game on 127.0.0.1: both show
// the top card, follow a swipe on the big screen within 100 ms, a phone's swipe moves the
// deck, a phone's card is dealt in the next game, and turning the party off shows the
// closed message. Where a browser part is missing the test says so and is skipped.
//
// Settings (environment): ZARVISH_CHROMIUM and ZARVISH_CHROMEDRIVER name the programs
// (else `chromium` and `chromedriver` on PATH), ZARVISH_PYTHON the Python with selenium
// (else /usr/bin/python3, Debian's), ZARVISH_PARTY_SCREENSHOTS a folder that keeps the
// screenshots of a phone page and of the big screen.

namespace {

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The program named by `variable`, else `name` on PATH; empty when neither is there.
std::string program(const char* variable, const char* name)
{
    if (auto named = setting(variable); !named.empty()) return std::filesystem::exists(named) ? named : std::string();
    return QStandardPaths::findExecutable(name).toStdString();
}

bool hasSelenium(const std::string& python)
{
    QProcess probe;
    probe.start(QString::fromStdString(python), {"-c", "import selenium"});
    return probe.waitForFinished(20'000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

TEST(PartyBrowserTests, TwoPhonesFollowTheGameSwipeItAndAddACard)
{
    const std::string chromium = program("ZARVISH_CHROMIUM", "chromium");
    const std::string chromedriver = program("ZARVISH_CHROMEDRIVER", "chromedriver");
    std::string python = setting("ZARVISH_PYTHON");
    if (python.empty()) python = "/usr/bin/python3";
    if (chromium.empty() || chromedriver.empty() || !hasSelenium(python)) {
        GTEST_SKIP() << "the phones' browser test needs chromium, chromedriver and " << python
                     << " with selenium (Debian: chromium chromium-driver python3-selenium)";
    }

    TemporaryDirectory data;
    TemporaryDirectory pictures;
    std::string screenshots = setting("ZARVISH_PARTY_SCREENSHOTS");
    if (screenshots.empty()) screenshots = pictures.path().string();
    const auto script = std::filesystem::path(ZARVISH_TEST_FIXTURES_DIR).parent_path() / "App" / "party_browser.py";

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QString::fromStdString(python),
              {QString::fromStdString(script.string()), ZARVISH_BINARY, QString::fromStdString(chromium),
               QString::fromStdString(chromedriver), QString::fromStdString(data.path().string()),
               QString::fromStdString(screenshots)});
    ASSERT_TRUE(run.waitForStarted(20'000));
    const bool finished = run.waitForFinished(120'000);
    if (!finished) run.kill();
    const std::string output = run.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(run.exitCode(), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(screenshots) / "party-phone.png"));
}

}  // namespace
