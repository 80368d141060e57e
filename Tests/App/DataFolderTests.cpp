#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <map>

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
    std::string output;
};

// The exit status of a child whose `modifier` found that it cannot do its part here.
constexpr int kCannotPrepare = 77;

// A start of the application that is expected to end by itself; `modifier` runs in the
// child before the application starts (async-signal-safe calls only).
Ended runToEnd(const QStringList& arguments, const QProcessEnvironment& environment,
               std::function<void()> modifier = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (modifier) process.setChildProcessModifier(modifier);
    process.start(QString::fromStdString(AutomationProcess::builtExecutable("zarvish").string()), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(20'000)) {
        process.kill();
        process.waitForFinished();
        return {-1, "did not end within 20 s: " + process.readAllStandardError().toStdString(),
                process.readAllStandardOutput().toStdString()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError().toStdString(), process.readAllStandardOutput().toStdString()};
}

QProcessEnvironment offscreen()
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// Runs the application in its window until the first frame is painted, then ends it; the
// child's runtime folder is made for the user `runtimeOwner` when one is given.
Ended runToFirstFrame(const std::filesystem::path& data, std::function<void()> modifier = nullptr,
                      std::optional<uid_t> runtimeOwner = std::nullopt)
{
    TemporaryDirectory runtime;  // private: no hand-off listens there
    if (runtimeOwner) {
        EXPECT_EQ(::chown(runtime.path().c_str(), *runtimeOwner, *runtimeOwner), 0);
    }
    auto environment = offscreen();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    // No deployment settings of the user running the tests.
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((data / "config").string()));
    return runToEnd(onData(data, {"--quit-after-first-frame", "0"}), environment, std::move(modifier));
}

bool paintedFirstFrame(const Ended& ended)
{
    return ended.status == 0 && ended.errors.find("first frame painted") != std::string::npos;
}

std::vector<std::string> linesWith(const std::string& text, const std::vector<std::string>& words)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        for (const auto& word : words) {
            if (line.find(word) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
        start = end + 1;
    }
    return found;
}

// Everything in `folder`: each path with its kind, mode, size, change time and contents.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        entries[entry.path().string()] = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                                         std::to_string(status.st_ctim.tv_sec) + "." +
                                         std::to_string(status.st_ctim.tv_nsec) + " " +
                                         fileContents(entry.path()).value_or("");
    }
    return entries;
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

    auto environment = offscreen();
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

// A FIFO in place of the launch picture's kept raster (a writer that never comes) is
// passed over at once with its line: the window paints its first frame from the picture
// itself, and keeps the new raster in the FIFO's place.
TEST(DataFolderTests, AFifoInPlaceOfTheKeptLaunchPictureDoesNotHoldTheFirstFrame)
{
    TemporaryDirectory data;
    ASSERT_TRUE(paintedFirstFrame(runToFirstFrame(data.path())));
    std::vector<std::filesystem::path> rasters;
    for (const auto& entry : std::filesystem::directory_iterator(data / "caches/rasters")) {
        rasters.push_back(entry.path());
    }
    ASSERT_FALSE(rasters.empty()) << "the first launch keeps its launch picture";
    for (const auto& raster : rasters) {
        std::filesystem::remove(raster);
        ASSERT_EQ(::mkfifo(raster.c_str(), 0600), 0);
    }

    const Ended ended = runToFirstFrame(data.path());
    EXPECT_TRUE(paintedFirstFrame(ended)) << ended.status << "\n" << ended.errors;
    for (const auto& raster : rasters) {
        EXPECT_EQ(linesWith(ended.output,
                            {"Image: ignoring the cached raster " + raster.string() + ": it is not a regular file"})
                      .size(),
                  1u)
            << ended.output;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(raster))) << raster;
    }
}

// A data folder this process cannot write: the game runs on what the folder holds (the
// window's saved size is used), says once that nothing will be saved and writes nothing
// at all, not even its lock file, with no further line of any write that failed.
class ReadOnlyDataFolderTests : public testing::Test {
protected:
    void SetUp() override
    {
        data_.write("UserDefaults.json", R"({"isFirstOpen": "false"})");
        data_.write("WindowState.json", R"({"width": 320, "height": 640, "fullScreen": false, "maximized": false})");
        data_.write("RemoteConfigCache.json", "{\"torn");
        before_ = snapshot(data_.path());
    }

    void expectRunsAndWritesNothing(const Ended& ended, const std::string& reason)
    {
        EXPECT_TRUE(paintedFirstFrame(ended)) << ended.status << "\n" << ended.errors << ended.output;
        const auto folderLines = linesWith(ended.output, {"nothing will be saved"});
        ASSERT_EQ(folderLines.size(), 1u) << ended.output;
        EXPECT_EQ(folderLines[0], "Data folder: cannot write " + data_.path().string() + ": " + reason +
                                      "; running on what it holds, nothing will be saved");
        EXPECT_EQ(linesWith(ended.output, {"cannot", "could not", "Window state: none saved"}).size() +
                      linesWith(ended.errors, {"cannot", "could not"}).size(),
                  1u)
            << "the folder's line is the only one about a write: " << ended.output << ended.errors;
        EXPECT_EQ(snapshot(data_.path()), before_);
    }

    TemporaryDirectory data_;
    std::map<std::string, std::string> before_;
};

// A read-only bind mount of the folder in the child's own mount namespace: EROFS, as
// root too. Skipped where the test may not make mount namespaces.
TEST_F(ReadOnlyDataFolderTests, OnAReadOnlyFileSystem)
{
    const std::string folder = data_.path().string();
    const Ended ended = runToFirstFrame(data_.path(), [folder] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::_exit(kCannotPrepare);
        }
    });
    if (ended.status == kCannotPrepare) GTEST_SKIP() << "no mount namespace for this test here";
    expectRunsAndWritesNothing(ended, "Read-only file system");
}

// A folder without write permission for the process: EACCES. Root passes over
// permissions, so as root the child runs as the unprivileged user `nobody`, which owns
// the folder.
TEST_F(ReadOnlyDataFolderTests, WithoutPermissionToWrite)
{
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data_.path())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chown(data_.path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(data_.path().c_str(), 0500), 0);
    before_ = snapshot(data_.path());
    const Ended ended = runToFirstFrame(
        data_.path(),
        [root] {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                ::_exit(kCannotPrepare);
            }
        },
        root ? std::optional<uid_t>(kNobody) : std::nullopt);
    ::chmod(data_.path().c_str(), 0700);
    ASSERT_NE(ended.status, kCannotPrepare);
    expectRunsAndWritesNothing(ended, "Permission denied");
}

// Whatever mask the game is started with, no one but its user may enter its data folder
// or read anything the game leaves there.
TEST(DataFolderTests, TheDataFolderAndEverythingInItArePrivateToTheUser)
{
    TemporaryDirectory parent;
    const auto data = parent / "data";
    ASSERT_TRUE(paintedFirstFrame(runToFirstFrame(data, [] { ::umask(0); })));
    ASSERT_TRUE(std::filesystem::exists(data / "caches/rasters"));
    ASSERT_TRUE(std::filesystem::exists(data / "UserDefaults.json"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(parent.path())) {
        struct stat status {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0077, 0u) << entry.path() << " is open to others: " << std::oct << status.st_mode;
    }
}
