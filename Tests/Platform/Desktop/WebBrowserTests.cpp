#include <gtest/gtest.h>

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Desktop/WebBrowser.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"

using namespace platform;

namespace {

struct OpenerStage {
    OpenerStage()
    {
        MainQueue::install(queue);
        UrlOpener::shared().setHandler([this](const std::string& url) {
            handed.push_back(url);
            return answer;
        });
    }
    ~OpenerStage()
    {
        queue->runDueTasks();
        MainQueue::install(nullptr);
        SharedInstances::resetForTesting();
    }
    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    std::vector<std::string> handed;
    bool answer = true;
};

TEST(WebBrowserTests, OnlyHttpAndHttpsPagesAreHandedToTheBrowser)
{
    OpenerStage stage;
    ConsoleCapture console;
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://zarvish.example/privacy", true},
        {"HTTP://zarvish.example/terms?x=1", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.com", false},
        {"zarvish://home", false},
        {"/relative/page", false},
        {"https://", false},
        {"not a url at all", false},
        {"", false},
        {"https://zarvish.example/\nfake console line", false},
    };
    std::vector<std::string> expected;
    for (const auto& one : cases) {
        EXPECT_EQ(WebBrowser::shared().open(one.address), one.opened) << one.address;
        if (one.opened) expected.push_back(one.address);
    }
    EXPECT_EQ(stage.handed, expected);
    for (const auto& line : console.lines()) EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(WebBrowserTests, TheOpenerReportsOnTheMainQueueAndRecordsWhileRecording)
{
    OpenerStage stage;
    std::vector<bool> reported;
    stage.answer = false;
    UrlOpener::shared().open("https://a.example", [&](bool opened) { reported.push_back(opened); });
    EXPECT_TRUE(reported.empty()) << "never inside the call";
    stage.queue->runDueTasks();
    EXPECT_EQ(reported, std::vector<bool>{false});

    RecordingServices::shared().setRecording(true);
    UrlOpener::shared().open("https://b.example", [&](bool opened) { reported.push_back(opened); });
    stage.queue->runDueTasks();
    EXPECT_EQ(reported, (std::vector<bool>{false, true}));
    EXPECT_EQ(stage.handed, std::vector<std::string>{"https://a.example"});
    EXPECT_EQ(RecordingServices::shared().openedUrls, std::vector<std::string>{"https://b.example"});
}

}  // namespace
