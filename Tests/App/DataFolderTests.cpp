#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "Support/AutomationProcess.h"
#include "Support/FileContents.h"
#include "Support/TemporaryDirectory.h"

namespace {
using nlohmann::json;

QStringList onData(const std::filesystem::path& data, const QStringList& more = {})
{
    return QStringList{"--data-dir", QString::fromStdString(data.string())} + more;
}

struct Ended {
    int status = -1;
    std::string errors;
};

// A start of the application that is expected to end by itself.
Ended runToEnd(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(AutomationProcess::builtExecutable("zarvish").string()), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(20'000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError().toStdString()};
}
}  // namespace

// A second start on a data folder in use ends at once, saying so, and leaves the store
// as the running instance wrote it, whether it came with a link the running instance
// would refuse (too long), with none, or under the driver.
TEST(DataFolderTests, ASecondStartOnTheSameDataFolderEndsWithoutTouchingTheStore)
{
    TemporaryDirectory data;
    TemporaryDirectory runtime;  // private: no hand-off listens there
    AutomationProcess first(AutomationProcess::builtExecutable("zarvish"),
                            onData(data.path(), {"--automation", "--virtual-time"}));
    ASSERT_TRUE(first.started());
    first.sendCommand({{"cmd", "advance"}, {"ms", 100}});
    const auto store = data / "UserDefaults.json";
    const auto before = fileContents(store);
    ASSERT_TRUE(before.has_value());

    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    const QString longLink = QString::fromStdString("zarvish://home/" + std::string(9000, 'a'));
    for (const QStringList& arguments : {onData(data.path(), {longLink}), onData(data.path()),
                                         onData(data.path(), {"--automation", "--virtual-time"})}) {
        const auto ended = runToEnd(arguments, environment);
        EXPECT_EQ(ended.status, 1) << arguments.join(' ').left(80).toStdString() << "\n" << ended.errors;
        EXPECT_NE(ended.errors.find("another process uses " + data.path().string()), std::string::npos) << ended.errors;
        EXPECT_NE(ended.errors.find("ending without touching it"), std::string::npos) << ended.errors;
        EXPECT_EQ(std::count(ended.errors.begin(), ended.errors.end(), '\n'), 1) << ended.errors;
        EXPECT_EQ(fileContents(store), before);
    }

    EXPECT_EQ(first.sendCommand({{"cmd", "defaults"}})["values"]["isFirstOpen"], "false")
        << "the running instance keeps its store";
    first.send(R"({"cmd":"quit"})");
    first.process().waitForFinished(10'000);
}

// Temporary files of writes that a kill interrupted are gone once the next start holds
// the folder; the store itself is untouched by that.
TEST(DataFolderTests, AStartRemovesTheTemporaryFilesOfKilledWrites)
{
    TemporaryDirectory data;
    data.write("UserDefaults.json", R"({"isFirstOpen":"false"})");
    for (const char* name :
         {"UserDefaults.json.new-481", "UserDefaults.json.new-482", "RemoteConfigCache.json.new-9"}) {
        data.write(name, "{\"torn");
    }
    AutomationProcess app(AutomationProcess::builtExecutable("zarvish"),
                          onData(data.path(), {"--automation", "--virtual-time"}));
    ASSERT_TRUE(app.started());
    EXPECT_EQ(app.sendCommand({{"cmd", "defaults"}})["values"]["isFirstOpen"], "false");
    for (const char* name :
         {"UserDefaults.json.new-481", "UserDefaults.json.new-482", "RemoteConfigCache.json.new-9"}) {
        EXPECT_FALSE(std::filesystem::exists(data / name)) << name;
    }
    app.send(R"({"cmd":"quit"})");
    app.process().waitForFinished(10'000);
}
