/*
 * Exercises a main queue whose time moves only when a test says so. Tasks are posted with a delay,
 * then advance moves the clock and runs what falls due on the way, runDueTasks runs what is due
 * without moving it, and sleep moves it without running anything. The tests record the order or
 * the times at which tasks ran and compare them with exact lists. The last one posts from a real
 * second thread and waits in real time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/VirtualMainQueue.h"

using platform::VirtualMainQueue;

TEST(VirtualMainQueueTests, RunsTasksByDueTimeThenPostingOrder)
{
    VirtualMainQueue queue;
    std::vector<std::string> order;
    queue.postAfter(20, [&] { order.push_back("b@20"); });
    queue.postAfter(10, [&] { order.push_back("a@10"); });
    // This task shares its due time with the first one posted, so only the posting order can
    // decide between them.
    queue.postAfter(20, [&] { order.push_back("c@20"); });
    queue.post([&] { order.push_back("now"); });

    queue.advance(15);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a@10"}));
    EXPECT_EQ(queue.now(), 15);

    queue.advance(5);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a@10", "b@20", "c@20"}));
}

TEST(VirtualMainQueueTests, NothingRunsUntilTimeIsMadeToPass)
{
    VirtualMainQueue queue;
    bool ran = false;
    queue.post([&] { ran = true; });
    EXPECT_FALSE(ran);
    queue.runDueTasks();
    EXPECT_TRUE(ran);
}

TEST(VirtualMainQueueTests, TasksPostedWhileRunningRunAtTheirOwnDueTime)
{
    VirtualMainQueue queue;
    std::vector<platform::Milliseconds> times;
    queue.postAfter(10, [&] {
        times.push_back(queue.now());
        // The delay counts from the time of the running task, 10, and not from the end of the
        // advance, so this one runs at 15 within the same call.
        queue.postAfter(5, [&] { times.push_back(queue.now()); });
    });
    queue.advance(100);
    EXPECT_EQ(times, (std::vector<platform::Milliseconds>{10, 15}));
    EXPECT_EQ(queue.now(), 100);
}

TEST(VirtualMainQueueTests, CancelledTasksDoNotRun)
{
    VirtualMainQueue queue;
    int runs = 0;
    const auto once = queue.postAfter(10, [&] { ++runs; });
    const auto later = queue.post([&] { ++runs; });
    queue.cancel(once);
    queue.cancel(later);
    queue.cancel(12345);  // unknown ids are ignored
    queue.advance(50);
    EXPECT_EQ(runs, 0);
}

TEST(VirtualMainQueueTests, RepeatingTaskRunsEachIntervalUntilItCancelsItself)
{
    VirtualMainQueue queue;
    std::vector<platform::Milliseconds> ticks;
    platform::TaskId timer = 0;
    // The task captures timer by reference because the id is known only once postRepeating has
    // returned; the first run comes later, during advance.
    timer = queue.postRepeating(1000, [&] {
        ticks.push_back(queue.now());
        if (ticks.size() == 3) queue.cancel(timer);
    });
    queue.advance(10'000);
    EXPECT_EQ(ticks, (std::vector<platform::Milliseconds>{1000, 2000, 3000}));
    // Cancelling from inside its own run must also keep the task from being queued again.
    EXPECT_EQ(queue.pendingTaskCount(), 0u);
}

TEST(VirtualMainQueueTests, SleepJumpsTheClocksWithoutRunningTasks)
{
    VirtualMainQueue queue(1'800'000'000);
    bool ran = false;
    queue.postAfter(500, [&] { ran = true; });
    queue.sleep(1000);
    EXPECT_FALSE(ran);
    EXPECT_EQ(queue.clock().monotonicMilliseconds(), 1000);
    // The queue was started at 1,800,000,000 wall seconds, and 1000 ms of sleep add one.
    EXPECT_EQ(queue.clock().wallSeconds(), 1'800'000'001);
    // The task fell due at 500 and is now late; it is still kept and runs at the next chance.
    queue.runDueTasks();
    EXPECT_TRUE(ran);
}

TEST(VirtualMainQueueTests, WallSecondsRoundHalvesAwayFromZero)
{
    struct Case {
        std::int64_t milliseconds;
        std::int64_t seconds;
    };
    // 499 stays below the half and gives 0, while 500 gives 1; the negative values mirror this, so
    // -500 gives -1 and not 0.
    for (const auto& [milliseconds, seconds] :
         std::vector<Case>{{0, 0}, {499, 0}, {500, 1}, {1499, 1}, {1500, 2}, {-499, 0}, {-500, -1}, {-1500, -2}}) {
        EXPECT_EQ(platform::Clock::roundedSeconds(milliseconds), seconds) << milliseconds;
    }
}

TEST(VirtualMainQueueTests, PostsFromOtherThreadsRunOnTheMainThread)
{
    VirtualMainQueue queue;
    std::thread::id ranOn;
    std::thread worker([&] { queue.post([&] { ranOn = std::this_thread::get_id(); }); });
    // Once the worker has been joined the task is surely posted, and ranOn is written and read on
    // this thread only, so it needs no lock.
    worker.join();
    // A default thread id belongs to no thread and serves as the mark that the task has not run
    // yet.
    EXPECT_TRUE(queue.runUntil([&] { return ranOn != std::thread::id(); }, std::chrono::seconds(5)));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
