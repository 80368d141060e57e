#include "Platform/Foundation/AppPaths.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "Support/AutomationProcess.h"
#include "Support/TemporaryDirectory.h"

namespace {

// What `zarvish --help` prints first, which names the program as the resources'
// information dictionary does.
std::string usageHead(const std::filesystem::path& executable)
{
    QProcess process;
    process.start(QString::fromStdString(executable.string()), {"--help"});
    if (!process.waitForFinished(20'000)) return "did not finish";
    return process.readAllStandardOutput().toStdString().substr(0, 40);
}

// An installed copy (PREFIX/games/zarvish with PREFIX/share/zarvish) reads the resources
// beside it, not those of the build it came from; the build's own copy reads the build's.
TEST(AppPathsTests, AnInstalledExecutableReadsTheResourcesInstalledBesideIt)
{
    const std::filesystem::path built = AutomationProcess::builtExecutable("zarvish");
    EXPECT_EQ(usageHead(built).rfind("usage: zarvish ", 0), 0u) << usageHead(built);

    TemporaryDirectory prefix;
    const auto resources = prefix / "share" / "zarvish";
    std::filesystem::create_directories(resources);
    std::filesystem::copy(platform::AppPaths::resourcesDirectory(), resources,
                          std::filesystem::copy_options::recursive);
    prefix.write("share/zarvish/Info.json", R"({"CFBundleExecutable": "zarvish-installed"})");
    const auto installed = prefix / "games" / "zarvish";
    std::filesystem::create_directories(installed.parent_path());
    std::error_code linkError;
    std::filesystem::create_hard_link(built, installed, linkError);
    if (linkError) std::filesystem::copy_file(built, installed);

    EXPECT_EQ(usageHead(installed).rfind("usage: zarvish-installed ", 0), 0u) << usageHead(installed);
}

}  // namespace
