#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Desktop/UrlHandoff.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/EnvironmentScope.h"
#include "Support/TemporaryDirectory.h"

using platform::UrlHandoff;

namespace {
constexpr auto kTimeout = std::chrono::seconds(10);

class UrlHandoffTests : public testing::Test {
protected:
    void SetUp() override { platform::MainQueue::install(queue_); }
    void TearDown() override { platform::MainQueue::install(nullptr); }

    // Sends from another thread, as a second start of the application would, while this
    // thread serves the listener.
    bool sendAndServe(const std::string& url, const std::string& activationToken = {})
    {
        return serveWhile([&] {
            return UrlHandoff::sendToRunningInstance(url, socketPath_, std::chrono::milliseconds(5000),
                                                     activationToken);
        });
    }

    bool serveWhile(const std::function<bool()>& send)
    {
        auto answer = std::async(std::launch::async, send);
        queue_->runUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                         kTimeout);
        const bool taken = answer.get();
        queue_->runDueTasks();
        return taken;
    }

    std::shared_ptr<platform::VirtualMainQueue> queue_ = std::make_shared<platform::VirtualMainQueue>();
    TemporaryDirectory folder_;  // made by mkdtemp: private to this user
    std::string socketPath_ = (folder_ / "url-handoff").string();
};

// A socket of another user's making: bound and listening, never accepting.
int listenRaw(const std::string& path)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 4) != 0) {
        ::close(server);
        return -1;
    }
    return server;
}
}  // namespace

TEST_F(UrlHandoffTests, TheRunningInstanceReceivesTheUrlOnTheMainQueue)
{
    EXPECT_FALSE(UrlHandoff::sendToRunningInstance("zarvish://home", socketPath_, std::chrono::milliseconds(200)))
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

TEST_F(UrlHandoffTests, RefusesWhatIsNotOneUrl)
{
    UrlHandoff handoff(socketPath_);
    std::vector<std::string> received;
    ASSERT_TRUE(handoff.listen([&](const std::string& url) { received.push_back(url); }));
    platform::ConsoleCapture console;
    for (const std::string& data :
         {std::string("zarvish://home\nzarvish://home"), std::string("not a url"), std::string(""),
          std::string("zarvish://home\t"), "zarvish://home/" + std::string(UrlHandoff::kMaximumUrlLength, 'a')}) {
        EXPECT_FALSE(sendAndServe(data)) << data.substr(0, 40);
    }
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(console.lines().size(), 5u);
    EXPECT_TRUE(sendAndServe("zarvish://home")) << "the listener keeps working";
    EXPECT_EQ(received, (std::vector<std::string>{"zarvish://home"}));
}

// The sender's activation token comes with the link, so that the window can come forward;
// a link without one (an older sender) still goes through, and a token that is no token
// is not sent.
TEST_F(UrlHandoffTests, TheSendersActivationTokenComesWithTheUrl)
{
    UrlHandoff handoff(socketPath_);
    std::vector<std::pair<std::string, std::string>> received;
    ASSERT_TRUE(
        handoff.listen([&](const std::string& url, const std::string& token) { received.emplace_back(url, token); }));
    EXPECT_TRUE(sendAndServe("zarvish://home", "launcher-42_TIME1234"));
    EXPECT_TRUE(sendAndServe("zarvish://home/a"));
    EXPECT_TRUE(sendAndServe("zarvish://home/b", "two words"));
    EXPECT_TRUE(sendAndServe("zarvish://home/c", std::string(UrlHandoff::kMaximumTokenLength + 1, 't')));
    using Link = std::pair<std::string, std::string>;
    EXPECT_EQ(received, (std::vector<Link>{{"zarvish://home", "launcher-42_TIME1234"},
                                           {"zarvish://home/a", ""},
                                           {"zarvish://home/b", ""},
                                           {"zarvish://home/c", ""}}));

    // This start's own token: the Wayland one first, else the X11 startup id.
    EnvironmentScope wayland("XDG_ACTIVATION_TOKEN", "");
    EnvironmentScope x11("DESKTOP_STARTUP_ID", "xdg-open-7_TIME99");
    EXPECT_EQ(UrlHandoff::activationTokenOfThisStart(), "xdg-open-7_TIME99");
    EnvironmentScope both("XDG_ACTIVATION_TOKEN", "wayland-token");
    EXPECT_EQ(UrlHandoff::activationTokenOfThisStart(), "wayland-token");
}

TEST_F(UrlHandoffTests, ASocketLeftByAnEndedInstanceIsReplaced)
{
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

// A start that connects and says nothing is let go after five seconds of the main queue's
// time, and not before.
TEST_F(UrlHandoffTests, ASilentClientIsLetGoOnTheMainQueuesClock)
{
    UrlHandoff handoff(socketPath_);
    ASSERT_TRUE(handoff.listen([](const std::string&) {}));
    const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Taken once the hand-off has set its deadline on the queue.
    ASSERT_TRUE(queue_->runUntil([&] { return queue_->pendingTaskCount() > 0; }, kTimeout));

    const auto isClosed = [&](int waitMilliseconds) {
        pollfd watched{client, POLLIN, 0};
        char byte = 0;
        return ::poll(&watched, 1, waitMilliseconds) == 1 && ::recv(client, &byte, 1, MSG_DONTWAIT) == 0;
    };
    queue_->advance(4999);
    EXPECT_FALSE(isClosed(0));
    queue_->advance(1);
    EXPECT_TRUE(isClosed(2000));
    ::close(client);
}

// When the socket's folder is one that others can reach (the shared temporary folder,
// say, with the runtime folder unusable), another user may already listen there: nothing
// is sent to it and nothing listens there.
TEST_F(UrlHandoffTests, ASocketInAFolderOthersCanReachIsNeverUsed)
{
    TemporaryDirectory shared;
    std::filesystem::permissions(shared.path(), std::filesystem::perms::all);
    const std::string squatted = (shared / "url-handoff").string();
    const int squatter = listenRaw(squatted);
    ASSERT_GE(squatter, 0);

    platform::ConsoleCapture console;
    EXPECT_FALSE(UrlHandoff::sendToRunningInstance("zarvish://home", squatted, std::chrono::milliseconds(2000)));
    EXPECT_LT(::accept(squatter, nullptr, nullptr), 0) << "the squatter was never connected to";
    EXPECT_FALSE(UrlHandoff(squatted).listen([](const std::string&) {}));
    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_EQ(console.lines()[0],
              "URL hand-off: not handing the link over: " + shared.path().string() + " is open to other users");
    EXPECT_EQ(console.lines()[1], "URL hand-off: not listening: " + shared.path().string() + " is open to other users");
    ::close(squatter);

    std::string problem;
    EXPECT_TRUE(UrlHandoff::isPrivateFolder(folder_.path().string(), problem)) << problem;
    std::filesystem::create_symlink(folder_.path(), shared / "link");
    EXPECT_FALSE(UrlHandoff::isPrivateFolder((shared / "link").string(), problem));
    EXPECT_EQ(problem, (shared / "link").string() + " is not a folder");
    // Any access at all for the group or others opens the folder up.
    TemporaryDirectory loose;
    for (const mode_t mode : {0770, 0740, 0710, 0707, 0704, 0701}) {
        ASSERT_EQ(::chmod(loose.path().c_str(), mode), 0);
        EXPECT_FALSE(UrlHandoff::isPrivateFolder(loose.path().string(), problem)) << std::oct << mode;
    }
    if (::geteuid() == 0) {
        TemporaryDirectory foreign;
        ASSERT_EQ(::chown(foreign.path().c_str(), 65534, 65534), 0);
        EXPECT_FALSE(UrlHandoff::isPrivateFolder(foreign.path().string(), problem));
        EXPECT_EQ(problem, foreign.path().string() + " belongs to user id 65534");
    }
}

// Should another user reach the socket anyway (a folder opened later, a link), the
// listener checks who connects and refuses anyone but this user.
TEST_F(UrlHandoffTests, AConnectionFromAnotherUserIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    UrlHandoff handoff(socketPath_);
    std::vector<std::string> received;
    ASSERT_TRUE(handoff.listen([&](const std::string& url) { received.push_back(url); }));
    std::filesystem::permissions(folder_.path(),
                                 std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    std::filesystem::permissions(socketPath_, std::filesystem::perms::all);
    platform::ConsoleCapture console;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        const char line[] = "zarvish://home/steal\n";
        if (::write(socket, line, sizeof line - 1) < 0) ::_exit(0);
        char answer[8];
        ::_exit(::read(socket, answer, sizeof answer) > 0 ? 1 : 0);
    }
    int status = -1;
    queue_->runUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, kTimeout);
    queue_->runDueTasks();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user got an answer (or could not connect: 3)";
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(console.contains("URL hand-off: refused a connection from user id 65534"));
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(sendAndServe("zarvish://home")) << "the listener keeps working";
}

// Each data folder has its own socket, in the private runtime folder: a start on another
// folder does not hand its link to the instance that runs on this one.
TEST_F(UrlHandoffTests, EachDataFolderHasASocketOfItsOwn)
{
    const EnvironmentScope runtime("XDG_RUNTIME_DIR", folder_.path().c_str());
    TemporaryDirectory first;
    TemporaryDirectory second;
    std::filesystem::create_directory_symlink(first.path(), second / "link");
    const struct DefaultDataFolderAfterwards {
        ~DefaultDataFolderAfterwards() { platform::AppPaths::setDataDirectory({}); }
    } restore;
    const auto socketFor = [](const std::filesystem::path& dataFolder) {
        platform::AppPaths::setDataDirectory(dataFolder);
        return UrlHandoff::defaultSocketPath();
    };
    const std::string firstSocket = socketFor(first.path());
    EXPECT_EQ(std::filesystem::path(firstSocket).parent_path(), folder_.path());
    EXPECT_NE(socketFor(second.path()), firstSocket);
    EXPECT_EQ(socketFor(second / "link"), firstSocket) << "the same folder through a link";
    EXPECT_EQ(socketFor(first / "sub/.."), firstSocket);
    EXPECT_EQ(socketFor(first.path().string() + "/"), firstSocket);

    socketFor(first.path());
    UrlHandoff handoff;
    std::vector<std::string> received;
    ASSERT_TRUE(handoff.listen([&](const std::string& url) { received.push_back(url); }));
    socketFor(second.path());
    EXPECT_FALSE(serveWhile([] { return UrlHandoff::sendToRunningInstance("zarvish://home/second"); }));
    socketFor(first.path());
    EXPECT_TRUE(serveWhile([] { return UrlHandoff::sendToRunningInstance("zarvish://home/first"); }));
    EXPECT_EQ(received, std::vector<std::string>{"zarvish://home/first"});
}

// The sender checks who serves the socket before it sends anything: a listener of another
// user (one that got its socket into this user's folder) never sees the link.
TEST_F(UrlHandoffTests, ALinkIsNotHandedToAListenerOfAnotherUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bound as this user inside the private folder, listening as another: the peer
        // credential a connecting sender sees is that of the listen call.
        ::close(ready[0]);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
        if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(server, 4) != 0) ::_exit(3);
        if (::write(ready[1], "r", 1) != 1) ::_exit(3);
        pollfd waiting{server, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) != 1) ::_exit(3);
        const int client = ::accept(server, nullptr, nullptr);
        char buffer[64];
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        if (got > 0) {
            (void)::write(client, "OK\n", 3);
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char signal = 0;
    pollfd waiting{ready[0], POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1);
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the other user's listener is up";
    ::close(ready[0]);

    platform::ConsoleCapture console;
    EXPECT_FALSE(UrlHandoff::sendToRunningInstance("zarvish://home/steal", socketPath_, std::chrono::seconds(5)));
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the other user got the link; 3: its listener never saw the sender";
    EXPECT_EQ(console.lines(), std::vector<std::string>{"URL hand-off: not handing the link over: the socket " +
                                                        socketPath_ + " is served by another user"});
}
