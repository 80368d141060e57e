#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Platform/Desktop/MailComposeViewController.h"
#include "Platform/Desktop/MailHandlerLookup.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/EnvironmentScope.h"
#include "Support/TemporaryDirectory.h"

using platform::MailHandlerLookup;

namespace {

// A desktop whose only `xdg-mime` is a script of the test's own, on a virtual queue.
struct DesktopStage {
    explicit DesktopStage(const std::string& script)
    {
        platform::MainQueue::install(queue);
        platform::SharedInstances::resetForTesting();
        const auto program = folder.write("bin/xdg-mime", "#!/bin/sh\n" + script);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    ~DesktopStage()
    {
        platform::SharedInstances::resetForTesting();
        platform::MainQueue::install(nullptr);
    }

    // Lets the child's answer arrive, for a bounded real time.
    bool answered()
    {
        return queue->runUntil(
            [] { return MailHandlerLookup::shared().answer() != MailHandlerLookup::Answer::Unknown; },
            std::chrono::seconds(10));
    }

    TemporaryDirectory folder;
    EnvironmentScope path{"PATH", (folder.path().string() + "/bin:/usr/bin:/bin").c_str()};
    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
};

TEST(MailHandlerLookupTests, AskingWhetherMailCanBeSentNeverWaitsForTheDesktop)
{
    // The desktop answers only once the test lets it, long after the question.
    DesktopStage stage("");
    const auto gate = stage.folder / "answer-now";
    const auto program =
        stage.folder.write("bin/xdg-mime", "#!/bin/sh\nfor i in $(seq 400); do [ -e '" + gate.string() +
                                               "' ] && break; sleep 0.05; done\necho mail-program.desktop\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    EXPECT_FALSE(platform::MailComposeViewController::canSendMail()) << "not known yet: no composer";
    EXPECT_EQ(MailHandlerLookup::shared().answer(), MailHandlerLookup::Answer::Unknown);
    std::ofstream(gate).put('\n');
    ASSERT_TRUE(stage.answered());
    EXPECT_TRUE(platform::MailComposeViewController::canSendMail());
}

TEST(MailHandlerLookupTests, ADesktopWithoutAnAnswerHasNoMailProgram)
{
    const std::pair<const char*, std::string> cases[] = {
        {"prints nothing", "exit 0\n"},
        {"fails", "echo mail-program.desktop\nexit 1\n"},
    };
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        DesktopStage stage(script);
        ASSERT_TRUE(stage.answered());
        EXPECT_EQ(MailHandlerLookup::shared().answer(), MailHandlerLookup::Answer::Missing);
    }

    DesktopStage hanging("sleep 30\n");
    MailHandlerLookup::shared().start();
    hanging.queue->advance(2999);
    EXPECT_EQ(MailHandlerLookup::shared().answer(), MailHandlerLookup::Answer::Unknown);
    hanging.queue->advance(1);
    EXPECT_EQ(MailHandlerLookup::shared().answer(), MailHandlerLookup::Answer::Missing) << "given up after 3 s";
}

}  // namespace
