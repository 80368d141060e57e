#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Contract.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/ReleaseContracts.h"
#include "Support/TemporaryDirectory.h"

using platform::Contract;

namespace {
// Answers whether the caller went on past the contract.
bool guarded(int value)
{
    if (!ZARVISH_EXPECTS(value > 0, "the value is positive")) return false;
    return true;
}

std::vector<Contract::Breach> observed;
void observe(const Contract::Breach& breach)
{
    observed.push_back(breach);
}
}  // namespace

TEST(ContractTests, ABrokenContractStopsTheTestWithItsTextAndPlace)
{
    EXPECT_TRUE(guarded(1));
    EXPECT_DEATH((void)guarded(0),
                 "Broken contract: the value is positive \\(Tests/Platform/Foundation/ContractTests\\.cpp:[0-9]+\\)");
}

TEST(ContractTests, AReleaseBuildReportsEachPlaceOnceAndTakesTheSafeWayOut)
{
    ReleaseContracts release;
    platform::ConsoleCapture console;
    observed.clear();
    Contract::setObserver(observe);

    EXPECT_FALSE(guarded(0));
    EXPECT_FALSE(guarded(-1));
    EXPECT_TRUE(guarded(2));
    const bool elsewhere = ZARVISH_EXPECTS(false, "another place");
    EXPECT_FALSE(elsewhere);
    Contract::setObserver(nullptr);

    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_EQ(console.lines()[0].rfind("Broken contract: the value is positive (Tests/Platform/Foundation/"
                                       "ContractTests.cpp:",
                                       0),
              0u)
        << console.lines()[0];
    EXPECT_EQ(console.lines()[1].rfind("Broken contract: another place (", 0), 0u) << console.lines()[1];
    ASSERT_EQ(observed.size(), 2u);
    EXPECT_EQ(observed[0].text, "the value is positive");
    EXPECT_EQ(observed[0].file, "Tests/Platform/Foundation/ContractTests.cpp");
    EXPECT_GT(observed[0].line, 0u);
}

TEST(ContractTests, TheMainQueueIsUsedFromItsOwnThreadAndTheStoreWithKeys)
{
    auto installed = std::make_shared<platform::VirtualMainQueue>();
    platform::MainQueue::install(installed);
    platform::VirtualMainQueue& queue = *installed;
    const auto offTheMainThread = [&](auto call) { std::thread([&] { call(); }).join(); };
    EXPECT_DEATH(offTheMainThread([&] { (void)queue.postAfter(10, [] {}); }), "only `post` is called off the main");
    EXPECT_DEATH(offTheMainThread([&] { (void)queue.postRepeating(10, [] {}); }), "only `post` is called off");
    EXPECT_DEATH(offTheMainThread([&] { queue.cancel(1); }), "only `post` is called off the main thread");

    TemporaryDirectory folder;
    platform::UserDefaults store(folder.path() / "UserDefaults.json");
    EXPECT_DEATH(store.set("true", ""), "a setting's key is not empty");
    EXPECT_DEATH(store.removeObject(""), "a setting's key is not empty");

    ReleaseContracts release;
    platform::ConsoleCapture console;
    offTheMainThread([&] { EXPECT_EQ(queue.postAfter(10, [] {}), 0u) << "refused"; });
    store.set("true", "");
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(console.lines().size(), 1u) << "the worker's line waits for the main queue";
    queue.runDueTasks();
    EXPECT_EQ(console.lines().size(), 2u);
    platform::MainQueue::install(nullptr);
}

TEST(ContractTests, ContractsBrokenOnManyThreadsAtOnceReachTheConsoleWhole)
{
    auto queue = std::make_shared<platform::VirtualMainQueue>();
    platform::MainQueue::install(queue);
    ReleaseContracts release;
    platform::ConsoleCapture console;
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kThreads; ++worker) {
        workers.emplace_back([worker] {
            for (int line = 0; line < kLinesEach; ++line) {
                platform::Console::print("worker " + std::to_string(worker) + " line " + std::to_string(line));
                Contract::forgetReported();
                (void)ZARVISH_EXPECTS(false, "broken on a worker");
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_TRUE(console.lines().empty()) << "nothing reaches the capture off the main thread";
    queue->runDueTasks();
    const auto startingWith = [&](std::string_view prefix) {
        return std::count_if(console.lines().begin(), console.lines().end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(startingWith("worker "), kThreads * kLinesEach);
    EXPECT_EQ(console.count("worker 3 line 199"), 1u);
    EXPECT_GE(startingWith("Broken contract: broken on a worker (Tests/Platform/Foundation/ContractTests.cpp:"), 1);
    platform::MainQueue::install(nullptr);
}
