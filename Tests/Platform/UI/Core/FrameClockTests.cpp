/*
 * Checks that a frame clock hands its source's frames to its subscribers and asks for frames only
 * while it has any. Most tests drive a manual source, so the test itself picks the frame times. A
 * subscription lasts as long as its handle: resetting the handle or assigning an empty one ends
 * it. The last test uses the clock's default source on a virtual main queue, where time moves only
 * when the test advances it.
 */
#include "Platform/UI/Core/FrameClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Core/QueueFrameSource.h"
#include "Support/ManualFrameSource.h"

using namespace platform;

namespace {

struct FrameClockTests : testing::Test {
    // Runs after both members are initialised, so the display exists here although it is declared
    // after the clock.
    FrameClockTests() { clock.setSource(display); }

    FrameClock clock;
    std::shared_ptr<ManualFrameSource> display = std::make_shared<ManualFrameSource>();
};

}  // namespace

TEST_F(FrameClockTests, SubscribersRunAtTheSourcesPaceWithTheFramesTime)
{
    EXPECT_FALSE(display->wantsFrames()) << "nobody subscribed: no frames asked for";
    std::vector<Milliseconds> first, second;
    auto a = clock.subscribe([&](Milliseconds time) { first.push_back(time); });
    auto b = clock.subscribe([&](Milliseconds time) { second.push_back(time); });
    EXPECT_TRUE(display->wantsFrames());
    // The second subscriber joins the running source and does not start it again.
    EXPECT_EQ(display->starts, 1);

    // Uneven frames, as a display under load gives them.
    for (const Milliseconds time : {7, 15, 40, 48}) display->frame(time);
    EXPECT_EQ(first, (std::vector<Milliseconds>{7, 15, 40, 48}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(clock.lastFrameTime(), 48);

    a.reset();
    EXPECT_TRUE(display->wantsFrames());
    display->frame(56);
    // The dropped subscriber still has its four times, while the other one received the fifth.
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(second.back(), 56);
    b = {};
    EXPECT_FALSE(display->wantsFrames()) << "the last subscriber gone, the display is asked for nothing";
}

TEST_F(FrameClockTests, SubscriptionsMadeOrDroppedDuringAFrameTakeEffectAtOnce)
{
    std::vector<std::string> runs;
    std::optional<FrameClock::Subscription> joined;
    // Declared before the callbacks that capture them by reference, since those reset the handles
    // from inside a frame.
    FrameClock::Subscription dropped;
    FrameClock::Subscription self;
    self = clock.subscribe([&](Milliseconds) {
        runs.push_back("self");
        self.reset();  // leaves from inside its own run
    });
    auto joining = clock.subscribe([&](Milliseconds) {
        runs.push_back("joining");
        // Joins once only; otherwise the second frame would replace the subscription made in the
        // first.
        if (!joined) joined = clock.subscribe([&](Milliseconds) { runs.push_back("joined"); });
        dropped.reset();
    });
    dropped = clock.subscribe([&](Milliseconds) { runs.push_back("dropped"); });

    display->frame(16);
    EXPECT_EQ(runs, (std::vector<std::string>{"self", "joining"}))
        << "one dropped by an earlier one runs no more; one that joins waits for the next frame";
    runs.clear();
    display->frame(32);
    EXPECT_EQ(runs, (std::vector<std::string>{"joining", "joined"}));
}

TEST_F(FrameClockTests, AChangeOfSourceMovesTheSubscribersToIt)
{
    std::vector<Milliseconds> times;
    auto subscription = clock.subscribe([&](Milliseconds time) { times.push_back(time); });
    display->frame(10);

    auto other = std::make_shared<ManualFrameSource>();
    clock.setSource(other);
    EXPECT_FALSE(display->wantsFrames());
    EXPECT_TRUE(other->wantsFrames());
    // A source that nobody listens to reports the frame as not delivered, and 20 is missing from
    // the times below.
    EXPECT_FALSE(display->frame(20));
    other->frame(21);
    EXPECT_EQ(times, (std::vector<Milliseconds>{10, 21}));

    subscription.reset();
    clock.setSource(display);
    EXPECT_FALSE(display->wantsFrames()) << "a source installed while nobody listens is not started";
}

TEST(QueueFrameSourceTests, TicksEveryIntervalOfMainQueueTimeOnlyWhileSubscribed)
{
    auto queue = std::make_shared<VirtualMainQueue>();
    MainQueue::install(queue);
    {
        // The inner scope destroys the clock and its subscriptions before the queue is
        // uninstalled.
        FrameClock clock;  // the default source: the main queue
        EXPECT_EQ(queue->pendingTaskCount(), 0u);
        std::vector<Milliseconds> times;
        auto subscription = clock.subscribe([&](Milliseconds time) { times.push_back(time); });
        // With an interval of 16 this advances to 53: frames fall at 16, 32 and 48, and the next
        // is due at 64.
        queue->advance(3 * QueueFrameSource::kInterval + 5);
        EXPECT_EQ(times, (std::vector<Milliseconds>{16, 32, 48}));

        subscription.reset();
        EXPECT_EQ(queue->pendingTaskCount(), 0u) << "an idle clock leaves no timer behind";
        queue->advance(1000);
        EXPECT_EQ(times.size(), 3u);

        // A test that installs a fresh queue while something still moves gets its frames there.
        auto next = std::make_shared<VirtualMainQueue>();
        auto lingering = clock.subscribe([&](Milliseconds time) { times.push_back(time); });
        MainQueue::install(next);
        // Subscribing after the new queue is installed brings the clock over to it, along with the
        // subscriber that was already there.
        auto late = clock.subscribe([](Milliseconds) {});
        next->advance(QueueFrameSource::kInterval);
        // The new queue counts from 0, so its first frame is at 16 again, and it arrives exactly
        // once.
        EXPECT_EQ(times.back(), 16);
        EXPECT_EQ(times.size(), 4u);
    }
    // The installed queue is shared by the whole process, so it is removed for the tests that
    // follow.
    MainQueue::install(nullptr);
}
