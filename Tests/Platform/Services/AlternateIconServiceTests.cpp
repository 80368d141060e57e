/*
 * Checks that switching the application icon updates the user's desktop entry, the installed
 * picture, the remembered choice and the window icon together. A stage object redirects the
 * desktop data home to a temporary directory and installs a virtual main queue, then puts both
 * back when it goes. Each switch goes through the stage, which runs the queue until the answer
 * arrives. Failed switches must leave the entry and the choice as they were.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Services/AlternateIconService.h"
#include "Platform/Services/RecordingServices.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/TemporaryDirectory.h"

using namespace platform;

namespace {

// There are two Icon lines on purpose: a switch may rewrite only the one in the main group and
// must leave the line of the action below it alone.
constexpr const char* kEntry =
    "[Desktop Entry]\nType=Application\nName=Zarvish\nExec=/opt/zarvish %u\nIcon=zarvish\n\n"
    "[Desktop Action New]\nName=New\nIcon=other\n";

// A desktop data home of the test's own ($XDG_DATA_HOME) on the shipped resources.
struct IconStage {
    IconStage()
    {
        MainQueue::install(queue);
        const char* previous = std::getenv("XDG_DATA_HOME");
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        previousHome = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        // The shared service keeps a callback that points to this stage, so the destructor has to
        // reset the shared instances before the stage's members are gone.
        AlternateIconService::shared().onIconChanged = [this](const std::filesystem::path& picture) {
            windowIcons.push_back(picture.filename().string());
        };
    }
    ~IconStage()
    {
        // An unset variable and an empty one are different, so a variable that was missing before
        // is removed again and not set to nothing.
        if (previousHome) {
            setenv("XDG_DATA_HOME", previousHome->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        // Tasks still waiting run while the queue is installed and the stage is intact. Only then
        // are the queue and the shared instances taken away.
        queue->runDueTasks();
        MainQueue::install(nullptr);
        SharedInstances::resetForTesting();
    }

    // Returns the service's error, or nullopt on success. The callback writes to locals of this
    // function, so the queue has to run before it returns.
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
    std::optional<std::string> previousHome;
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
    // The picture is installed under the name that the entry's Icon line now refers to, with the
    // same contents as the bundled one.
    EXPECT_EQ(readFile(installed, 1 << 20), readFile(*Bundle::main().imagePath("AppIcon_1"), 1 << 20));
    EXPECT_EQ(AlternateIconService::shared().alternateIconName(), "AppIcon_1");
    EXPECT_EQ(AlternateIconService::shared().currentIconPath()->filename(), "AppIcon_1.svg");

    // No name means the standard icon: the entry gets its first Icon value back and the window
    // changes a second time.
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
    // A name that would lead out of the icon folder is refused as well, even though its last part
    // is a valid icon name.
    EXPECT_TRUE(stage.set("../AppIcon_1"));

    // Without an installed entry only the window changes.
    EXPECT_EQ(stage.set("AppIcon_1"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(stage.entry()));

    ASSERT_TRUE(writeFileAtomically(stage.entry(), "[Desktop Entry]\nName=Zarvish\n"));
    // Going back to the standard icon fails here, so AppIcon_1 from the step above stays chosen
    // and the window gets no second picture.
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
    // A byte-for-byte match with the starting text shows that the switch succeeded without
    // touching the file.
    EXPECT_EQ(readFile(stage.entry(), 1 << 20), kEntry);
    EXPECT_EQ(RecordingServices::shared().alternateIcon,
              (std::vector<std::optional<std::string>>{std::string("AppIcon_1")}));
}

}  // namespace
