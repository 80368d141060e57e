#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>

#include "Platform/Desktop/AlternateIconService.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/TemporaryDirectory.h"

using namespace platform;

namespace {

constexpr const char* kEntry =
    "[Desktop Entry]\nType=Application\nName=Zarvish\nExec=/opt/zarvish %u\nIcon=zarvish\n\n"
    "[Desktop Action New]\nName=New\nIcon=other\n";

// A desktop data home of the test's own ($XDG_DATA_HOME) on the shipped resources.
struct IconStage {
    IconStage()
    {
        MainQueue::install(queue);
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            previous.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        AlternateIconService::shared().onIconChanged = [this](const std::filesystem::path& picture) {
            windowIcons.push_back(picture.filename().string());
        };
    }
    ~IconStage()
    {
        for (const auto& [name, value] : previous) setVariable(name, value);
        queue->runDueTasks();
        MainQueue::install(nullptr);
        SharedInstances::resetForTesting();
    }

    static void setVariable(const char* name, const std::optional<std::string>& value)
    {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::optional<std::string> set(const std::optional<std::string>& name)
    {
        std::optional<std::string> error;
        bool answered = false;
        AlternateIconService::shared().setAlternateIconName(name, [&](std::optional<std::string> why) {
            error = std::move(why);
            answered = true;
        });
        EXPECT_FALSE(answered) << "never inside the call";
        queue->runDueTasks();
        EXPECT_TRUE(answered);
        return error;
    }

    [[nodiscard]] std::filesystem::path entry() const { return home.path() / "applications" / "zarvish.desktop"; }

    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    IsolatedDataFolder data;
    TemporaryDirectory home;
    std::vector<std::pair<const char*, std::optional<std::string>>> previous;
    std::vector<std::string> windowIcons;
};

TEST(AlternateIconServiceTests, SwitchingRewritesTheInstalledDesktopEntryAndChangesTheWindowIcon)
{
    IconStage stage;
    ASSERT_TRUE(writeFileAtomically(stage.entry(), kEntry));
    EXPECT_EQ(AlternateIconService::shared().alternateIconName(), std::nullopt);

    EXPECT_EQ(stage.set("AppIcon_1"), std::nullopt);
    EXPECT_EQ(readFile(stage.entry(), 1 << 20),
              "[Desktop Entry]\nType=Application\nName=Zarvish\nExec=/opt/zarvish %u\nIcon=zarvish-AppIcon_1\n\n"
              "[Desktop Action New]\nName=New\nIcon=other\n");
    const auto installed = stage.home.path() / "icons/hicolor/scalable/apps/zarvish-AppIcon_1.svg";
    EXPECT_EQ(readFile(installed, 1 << 20), readFile(*Bundle::main().imagePath("AppIcon_1"), 1 << 20));
    EXPECT_EQ(AlternateIconService::shared().alternateIconName(), "AppIcon_1");
    EXPECT_EQ(AlternateIconService::shared().currentIconPath()->filename(), "AppIcon_1.svg");

    EXPECT_EQ(stage.set(std::nullopt), std::nullopt);
    EXPECT_NE(readFile(stage.entry(), 1 << 20)->find("\nIcon=zarvish\n"), std::string::npos);
    EXPECT_EQ(AlternateIconService::shared().alternateIconName(), std::nullopt);
    EXPECT_EQ(stage.windowIcons, (std::vector<std::string>{"AppIcon_1.svg", "AppIcon.svg"}));
}

TEST(AlternateIconServiceTests, AnUnknownNameOrAnEntryThatCannotBeWrittenIsAnErrorAndChangesNothing)
{
    IconStage stage;
    const auto error = stage.set("AppIcon_9");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "The icon \"AppIcon_9\" is not an alternate icon of Zarvish.");
    EXPECT_TRUE(stage.set("../AppIcon_1"));

    // Without an installed entry only the window changes.
    EXPECT_EQ(stage.set("AppIcon_1"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(stage.entry()));

    ASSERT_TRUE(writeFileAtomically(stage.entry(), "[Desktop Entry]\nName=Zarvish\n"));
    EXPECT_TRUE(stage.set(std::nullopt)) << "an entry without an icon line";
    EXPECT_EQ(AlternateIconService::shared().alternateIconName(), "AppIcon_1") << "the choice stays as it was";
    EXPECT_EQ(stage.windowIcons, std::vector<std::string>{"AppIcon_1.svg"});
}

TEST(AlternateIconServiceTests, WhileRecordingTheEntryIsLeftAloneAndTheSwitchRecorded)
{
    IconStage stage;
    ASSERT_TRUE(writeFileAtomically(stage.entry(), kEntry));
    RecordingServices::shared().setRecording(true);
    EXPECT_EQ(stage.set("AppIcon_1"), std::nullopt);
    EXPECT_EQ(readFile(stage.entry(), 1 << 20), kEntry);
    EXPECT_EQ(RecordingServices::shared().alternateIcon,
              (std::vector<std::optional<std::string>>{std::string("AppIcon_1")}));
}

namespace {
mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}
}  // namespace

TEST(AlternateIconServiceTests, TheRewrittenEntryKeepsItsModeItsLineEndingsAndItsLink)
{
    IconStage stage;
    ASSERT_TRUE(writeFileAtomically(stage.entry(), kEntry, nullptr, 0664));
    EXPECT_EQ(stage.set("AppIcon_1"), std::nullopt);
    EXPECT_EQ(modeOf(stage.entry()), 0664u);
    EXPECT_EQ(modeOf(stage.home.path() / "icons/hicolor/scalable/apps/zarvish-AppIcon_1.svg"), 0644u)
        << "a new picture is readable by the desktop";

    // Windows line endings, and no line break at the very end: each line stays as it was.
    const std::string crlf = "[Desktop Entry]\r\nName=Zarvish\r\nIcon=zarvish-AppIcon_1\r\nTerminal=false";
    ASSERT_TRUE(writeFileAtomically(stage.entry(), crlf, nullptr, 0644));
    EXPECT_EQ(stage.set(std::nullopt), std::nullopt);
    EXPECT_EQ(readFile(stage.entry(), 1 << 20), "[Desktop Entry]\r\nName=Zarvish\r\nIcon=zarvish\r\nTerminal=false");

    // An entry kept elsewhere and linked in: the link stays, the file it leads to changes.
    const auto kept = stage.home.path() / "dotfiles" / "zarvish.desktop";
    ASSERT_TRUE(writeFileAtomically(kept, kEntry, nullptr, 0644));
    std::filesystem::remove(stage.entry());
    std::filesystem::create_symlink(kept, stage.entry());
    EXPECT_EQ(stage.set("AppIcon_1"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(stage.entry()));
    EXPECT_NE(readFile(kept, 1 << 20)->find("\nIcon=zarvish-AppIcon_1\n"), std::string::npos);
    EXPECT_EQ(modeOf(kept), 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept.parent_path()), {}), 1)
        << "nothing left beside the linked file";
}

// The XDG base directory rules: a relative $XDG_DATA_HOME is ignored, and without an
// absolute $HOME there is no data home at all; nothing is ever written relative to the
// working folder.
TEST(AlternateIconServiceTests, ARelativeOrMissingDataHomeIsNeverTakenFromTheWorkingFolder)
{
    IconStage stage;
    TemporaryDirectory working;
    TemporaryDirectory userHome;
    const auto entryInHome = userHome.path() / ".local/share/applications/zarvish.desktop";
    ASSERT_TRUE(writeFileAtomically(entryInHome, kEntry, nullptr, 0644));
    const auto previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(working.path());
    ASSERT_TRUE(writeFileAtomically(working.path() / "share/applications/zarvish.desktop", kEntry));

    IconStage::setVariable("XDG_DATA_HOME", "share");
    IconStage::setVariable("HOME", userHome.path().string());
    EXPECT_EQ(stage.set("AppIcon_1"), std::nullopt);
    EXPECT_NE(readFile(entryInHome, 1 << 20)->find("\nIcon=zarvish-AppIcon_1\n"), std::string::npos)
        << "a relative XDG_DATA_HOME falls back to $HOME/.local/share";

    const struct {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
    } withoutHome[] = {{std::nullopt, std::nullopt}, {"share", std::nullopt}, {"share", "home"}, {"", ""}};
    for (const auto& one : withoutHome) {
        IconStage::setVariable("XDG_DATA_HOME", one.xdg);
        IconStage::setVariable("HOME", one.home);
        EXPECT_EQ(stage.set(std::nullopt),
                  "Neither XDG_DATA_HOME nor HOME is an absolute path, so there is no desktop entry to update.");
    }
    std::filesystem::current_path(previousFolder);
    EXPECT_EQ(readFile(working.path() / "share/applications/zarvish.desktop", 1 << 20), kEntry);
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(working.path()), {}), 3)
        << "only the working folder's own share/applications/zarvish.desktop";
    EXPECT_EQ(AlternateIconService::shared().alternateIconName(), "AppIcon_1") << "the failed switches kept nothing";
}

}  // namespace
