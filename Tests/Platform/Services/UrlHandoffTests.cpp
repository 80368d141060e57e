#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Services/UrlHandoff.h"

using platform::UrlHandoff;

namespace {
constexpr auto kTimeout = std::chrono::seconds(10);

class UrlHandoffTests : public testing::Test {
  protected:
    void SetUp() override { platform::MainQueue::install(queue_); }
    void TearDown() override {
        platform::MainQueue::install(nullptr);
        std::filesystem::remove(socketPath_);
    }

    // Sends from another thread, as a second start of the application would, while this
    // thread serves the listener.
    bool sendAndServe(const std::string& url) {
        auto answer = std::async(std::launch::async, [&] {
            return UrlHandoff::sendToRunningInstance(url, socketPath_, std::chrono::milliseconds(5000));
        });
        queue_->runUntil(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kTimeout);
        const bool taken = answer.get();
        queue_->runDueTasks();
        return taken;
    }

    std::shared_ptr<platform::VirtualMainQueue> queue_ = std::make_shared<platform::VirtualMainQueue>();
    std::string socketPath_ =
        (std::filesystem::temp_directory_path() / ("url-handoff-test-" + std::to_string(::getpid())))
            .string();
};
}  // namespace

TEST_F(UrlHandoffTests, TheRunningInstanceReceivesTheUrlOnTheMainQueue) {
    EXPECT_FALSE(
        UrlHandoff::sendToRunningInstance("zarvish://home", socketPath_, std::chrono::milliseconds(200)))
        << "nobody listens yet";

    UrlHandoff handoff(socketPath_);
    std::vector<std::string> received;
    ASSERT_TRUE(handoff.listen([&](const std::string& url) { received.push_back(url); }));
    struct stat status {};
    ASSERT_EQ(::stat(socketPath_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0077, 0u) << "only the same user may connect";

    EXPECT_TRUE(sendAndServe("zarvish://home/x?y=1"));
    EXPECT_TRUE(sendAndServe("https://example.org/a%20b"));
    EXPECT_EQ(received, (std::vector<std::string>{"zarvish://home/x?y=1", "https://example.org/a%20b"}));

    platform::ConsoleCapture console;
    UrlHandoff second(socketPath_);
    EXPECT_FALSE(second.listen([](const std::string&) {}));
    EXPECT_TRUE(console.contains("URL hand-off: another instance listens at " + socketPath_));
    EXPECT_TRUE(handoff.isListening());
}

TEST_F(UrlHandoffTests, RefusesWhatIsNotOneUrl) {
    UrlHandoff handoff(socketPath_);
    std::vector<std::string> received;
    ASSERT_TRUE(handoff.listen([&](const std::string& url) { received.push_back(url); }));
    platform::ConsoleCapture console;
    for (const std::string& data : {std::string("zarvish://home\nzarvish://home"), std::string("not a url"),
                                    std::string(""), std::string("zarvish://home\t"),
                                    "zarvish://home/" + std::string(UrlHandoff::kMaximumUrlLength, 'a')}) {
        EXPECT_FALSE(sendAndServe(data)) << data.substr(0, 40);
    }
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(console.lines().size(), 5u);
    EXPECT_TRUE(sendAndServe("zarvish://home")) << "the listener keeps working";
    EXPECT_EQ(received, (std::vector<std::string>{"zarvish://home"}));
}

TEST_F(UrlHandoffTests, ASocketLeftByAnEndedInstanceIsReplaced) {
    // A socket bound and closed without being removed, as after a crash.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(std::filesystem::exists(socketPath_));

    UrlHandoff handoff(socketPath_);
    std::vector<std::string> received;
    ASSERT_TRUE(handoff.listen([&](const std::string& url) { received.push_back(url); }));
    EXPECT_TRUE(sendAndServe("zarvish://home"));
    EXPECT_EQ(received.size(), 1u);
}
