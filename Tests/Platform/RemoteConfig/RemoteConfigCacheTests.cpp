#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/RemoteConfig/RemoteConfigCache.h"
#include "Support/FifoReader.h"
#include "Support/TemporaryDirectory.h"

using namespace platform;

namespace {
RemoteConfigCache::Contents labelled(const std::string& source)
{
    return {source, true, 1700000000, "\"" + source + "\"", {{"key", source}}, {{"key", source}}};
}
}  // namespace

// The caller never waits for the disk: with the write held up (its temporary file is a
// FIFO that nobody reads yet), saving still answers at once. The held-up write, which
// then fails, says so once, and later saves end with the latest one in the file.
TEST(RemoteConfigCacheTests, SavingNeverWaitsForTheDiskAndTheLatestSaveWins)
{
    auto queue = std::make_shared<VirtualMainQueue>();
    MainQueue::install(queue);
    ConsoleCapture console;
    TemporaryDirectory folder;
    const auto file = folder / "RemoteConfigCache.json";
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
    {
        RemoteConfigCache cache(file);
        auto saving = std::async(std::launch::async, [&] { cache.save(labelled("first")); });
        const bool answeredAtOnce = saving.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        const std::string held = drainFifo(temporary);  // lets the held-up write go on
        saving.get();
        EXPECT_TRUE(answeredAtOnce) << "saving waited for the disk";
        EXPECT_NE(held.find("\"first\""), std::string::npos) << held;

        cache.save(labelled("second"));
        cache.save(labelled("latest"));
        cache.finishSaving();
        const auto saved = cache.load("latest");
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->active.at("key"), "latest");
    }
    queue->runDueTasks();
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("RemoteConfig: cannot save the cache: cannot flush", 0), 0u)
        << console.lines()[0];
    MainQueue::install(nullptr);
}

// A save still waiting when the cache goes is written first.
TEST(RemoteConfigCacheTests, TheLastSaveIsWrittenBeforeTheCacheGoes)
{
    TemporaryDirectory folder;
    const auto file = folder / "RemoteConfigCache.json";
    for (int round = 0; round < 20; ++round) {
        {
            RemoteConfigCache cache(file);
            cache.save(labelled("round " + std::to_string(round)));
        }
        EXPECT_TRUE(RemoteConfigCache(file).load("round " + std::to_string(round)).has_value()) << round;
    }
}
