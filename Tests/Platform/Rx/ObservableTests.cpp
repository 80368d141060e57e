/*
 * Drives the Rx operators on a virtual main queue, so that throttle windows and posted deliveries
 * are checked at exact times without real waiting. A test subscribes to a relay or to a
 * hand-driven source, pushes values in, moves the clock or runs the due tasks, and then compares
 * what its callbacks recorded. Subscribing has to come first, because the hand-driven source has
 * no observer to push into until then. Several tests end by checking that the queue is empty,
 * which shows that no timer outlives its stream.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Rx/MainQueueFixture.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/PublishRelay.h"
#include "Platform/Rx/Unit.h"

using platform::Disposable;
using platform::Milliseconds;
using platform::Observable;
using platform::Observer;
using platform::PublishRelay;

namespace {

struct Event {
    Milliseconds at;
    int value;
    // EXPECT_EQ on whole vectors of events needs this comparison, so a delivery with the right
    // value at the wrong time fails too.
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so a failed comparison prints
// readable entries such as 2@300.
void PrintTo(const Event& event, std::ostream* out)
{
    *out << event.value << "@" << event.at;
}

struct ThrottleCase {
    const char* name;
    std::vector<Event> taps;
    std::vector<Event> deliveries;
};

// A source the test can complete: the first subscriber's Observer is kept here.
struct ManualSource {
    // Empty until something subscribes, so a test may dereference it only after its subscribe
    // call.
    std::optional<Observer<int>> observer;
    bool disposed = false;

    Observable<int> observable()
    {
        return Observable<int>::create([this](Observer<int> o) {
            // A further subscription overwrites the stored observer. Both lambdas hold a plain
            // pointer to this source, so it must stay in place for as long as the stream is in
            // use.
            observer = o;
            return Disposable([this] { disposed = true; });
        });
    }
};

}  // namespace

class ObservableTests : public MainQueueFixture {};

TEST_F(ObservableTests, ThrottleKeepsTheLatestAndDeliversAtTheWindowsEnd)
{
    // Times are milliseconds from the start of the case, for a window of 300. In the straddling
    // case, 1 passes at 0 and 2 is held until 300. That delivery opens a new window, so 3, tapped
    // at 350, waits until 600. In the last case, the window opened at 300 ends quietly at 600, so
    // 3 passes at once at 650 and opens a window that releases 4 at 950.
    const std::vector<ThrottleCase> cases = {
        {"single tap", {{0, 1}}, {{0, 1}}},
        {"two taps inside the window", {{0, 1}, {100, 2}}, {{0, 1}, {300, 2}}},
        {"burst", {{0, 1}, {50, 2}, {100, 3}, {299, 4}}, {{0, 1}, {300, 4}}},
        {"taps straddling the window's end", {{0, 1}, {250, 2}, {350, 3}}, {{0, 1}, {300, 2}, {600, 3}}},
        {"tap right at the end of a quiet window", {{0, 1}, {300, 2}}, {{0, 1}, {300, 2}}},
        {"the window after a held tap closes when quiet",
         {{0, 1}, {100, 2}, {650, 3}, {700, 4}},
         {{0, 1}, {300, 2}, {650, 3}, {950, 4}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The cases share one queue whose clock keeps running, so each measures from its own
        // start.
        const Milliseconds start = queue->now();
        PublishRelay<int> taps;
        std::vector<Event> deliveries;
        auto subscription = taps.asObservable().throttle(300).subscribe([&](const int& value) {
            deliveries.push_back({queue->now() - start, value});
        });
        for (const auto& tap : testCase.taps) {
            // advance() takes a distance, not a point in time: with taps at 0, 250 and 350 the
            // steps are 0, 250 and 100.
            queue->advance(start + tap.at - queue->now());
            taps.accept(tap.value);
        }
        // Long enough for the last held value to come out and for the window after it to close,
        // which the empty queue below relies on.
        queue->advance(2000);
        EXPECT_EQ(deliveries, testCase.deliveries);
        EXPECT_EQ(queue->pendingTaskCount(), 0u);
        subscription.dispose();
    }
}

TEST_F(ObservableTests, ThrottleDeliversTheHeldValueBeforeCompleting)
{
    ManualSource source;
    std::vector<std::string> log;
    auto subscription = source.observable().throttle(300).subscribe(
        [&](const int& value) { log.push_back(std::to_string(value) + "@" + std::to_string(queue->now())); },
        [&] { log.push_back("completed@" + std::to_string(queue->now())); });
    source.observer->onNext(1);
    queue->advance(100);
    source.observer->onNext(2);
    // Completion arrives at 100, while 2 would be due at 300. The held value is released at once,
    // ahead of the completion, and the timer goes with it.
    source.observer->onCompleted();
    queue->advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"1@0", "2@100", "completed@100"}));
    EXPECT_TRUE(source.disposed);
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
}

TEST_F(ObservableTests, DisposingAThrottleDropsTheHeldValue)
{
    PublishRelay<platform::Unit> taps;
    int acted = 0;
    auto subscription = taps.asObservable().throttle(3000).subscribe([&](const platform::Unit&) { ++acted; });
    taps.accept({});
    // The first tap went straight through and this one is held. The clock then moves past the 3000
    // ms window, so a surviving timer would raise the count to 2.
    taps.accept({});
    subscription.dispose();
    queue->advance(5000);
    taps.accept({});
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(queue->pendingTaskCount(), 0u);
}

TEST_F(ObservableTests, ObserveOnMainPostsValuesAndCompletionInOrder)
{
    ManualSource source;
    std::vector<std::string> log;
    auto subscription = source.observable().observeOnMain().subscribe(
        [&](const int& value) { log.push_back(std::to_string(value)); }, [&] { log.push_back("completed"); });
    source.observer->onNext(1);
    source.observer->onNext(2);
    source.observer->onCompleted();
    // Even calls made on the test's own thread are posted, not delivered inside onNext.
    EXPECT_TRUE(log.empty());
    queue->runDueTasks();
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "completed"}));
}

TEST_F(ObservableTests, DisposingCancelsWhatObserveOnMainHasNotDeliveredYet)
{
    ManualSource source;
    std::vector<int> values;
    bool completed = false;
    // Declared ahead of the subscribe call so that the value callback can dispose it from within a
    // delivery.
    Disposable subscription;
    subscription = source.observable().observeOnMain().subscribe(
        [&](const int& value) {
            values.push_back(value);
            subscription.dispose();
        },
        [&] { completed = true; });
    source.observer->onNext(1);
    source.observer->onNext(2);
    source.observer->onCompleted();
    // All three calls are already posted by now. Disposing while 1 is delivered must still
    // suppress 2 and the completion.
    queue->runDueTasks();
    EXPECT_EQ(values, (std::vector<int>{1}));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(source.disposed);
}

TEST_F(ObservableTests, ObserveOnMainAcceptsValuesFromAnotherThread)
{
    ManualSource source;
    std::vector<int> values;
    bool completed = false;
    auto subscription = source.observable().observeOnMain().subscribe(
        [&](const int& value) { values.push_back(value); }, [&] { completed = true; });
    // The worker gets its own copy of the observer, so it does not touch the source object that
    // the test thread owns.
    std::thread worker([observer = *source.observer] {
        for (int i = 0; i < 200; ++i) observer.onNext(i);
        observer.onCompleted();
    });
    // Runs the posted tasks here until the completion, which is sent last, has come through. The
    // limit is real time, so a lost completion fails the test and does not hang it.
    EXPECT_TRUE(queue->runUntil([&] { return completed; }, std::chrono::seconds(10)));
    worker.join();
    ASSERT_EQ(values.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)], i);
}

TEST_F(ObservableTests, MapAndFilterTransformAndPassTheCompletionOn)
{
    ManualSource source;
    std::vector<std::string> log;
    auto subscription =
        source.observable()
            .filter([](int value) { return value % 2 == 0; })
            .map([](int value) { return "#" + std::to_string(value); })
            .subscribe([&](const std::string& value) { log.push_back(value); }, [&] { log.push_back("completed"); });
    // Of 1 to 4, the filter lets 2 and 4 through and the map then turns them into strings.
    for (int i = 1; i <= 4; ++i) source.observer->onNext(i);
    source.observer->onCompleted();
    source.observer->onNext(6);  // ignored after the completion
    EXPECT_EQ(log, (std::vector<std::string>{"#2", "#4", "completed"}));
    EXPECT_TRUE(source.disposed);
}
