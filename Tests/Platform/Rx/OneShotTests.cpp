/*
 * Checks a result that settles at most once, with a value or as empty, and how that interacts with
 * disposal and with delivery on the main queue. The test's producer hands its resolver out, so a
 * test can subscribe, settle later through the resolver, run the queue and read the log. The
 * producer also counts disposals, which shows when its work is released.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Rx/OneShot.h"

#include "Platform/Rx/MainQueueFixture.h"

using platform::Disposable;
using platform::OneShot;
using platform::OneShotResolver;

namespace {

// A result whose producer is kept so that the test settles it later.
struct ManualResult {
    // Set by the subscription and replaced by the next one, so a test with two subscribers copies
    // it in between.
    std::optional<OneShotResolver<bool>> resolver;
    int disposals = 0;

    OneShot<bool> result()
    {
        return OneShot<bool>::create([this](OneShotResolver<bool> r) {
            resolver = r;
            return Disposable([this] { ++disposals; });
        });
    }
};

// Turns the outcome into one string, so that a false value and an empty result cannot be confused.
// The log is captured by reference and must outlive the subscription.
Disposable record(const OneShot<bool>& result, std::vector<std::string>& log)
{
    return result.subscribe([&log](const bool& value) { log.push_back(value ? "true" : "false"); },
                            [&log] { log.push_back("empty"); });
}

}  // namespace

class OneShotTests : public MainQueueFixture {};

TEST_F(OneShotTests, ThreeOutcomesStayDistinctAndSettleAtMostOnce)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*settle)(const OneShotResolver<bool>&);
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"value true", [](const OneShotResolver<bool>& r) { r.deliver(true); }, "true"},
        {"value false", [](const OneShotResolver<bool>& r) { r.deliver(false); }, "false"},
        {"empty", [](const OneShotResolver<bool>& r) { r.complete(); }, "empty"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ManualResult source;
        std::vector<std::string> log;
        auto subscription = record(source.result().observeOnMain(), log);
        testCase.settle(*source.resolver);
        // Later calls, from copies too, are ignored.
        OneShotResolver<bool> copy = *source.resolver;
        // Called before the queue has run, so the first outcome has to be fixed at the call to the
        // resolver and not at its delivery.
        copy.deliver(true);
        copy.deliver(false);
        copy.complete();
        EXPECT_TRUE(log.empty());  // settles on the main queue
        queue->runDueTasks();
        EXPECT_EQ(log, (std::vector<std::string>{testCase.expected}));
        EXPECT_EQ(source.disposals, 1);  // the producer's work ends once settled
    }
}

TEST_F(OneShotTests, JustAndEmptySettleAtSubscription)
{
    std::vector<std::string> log;
    // The outcome is logged inside the subscribe call, so disposing right afterwards takes nothing
    // away.
    record(OneShot<bool>::just(false), log).dispose();
    record(OneShot<bool>::empty(), log).dispose();
    EXPECT_EQ(log, (std::vector<std::string>{"false", "empty"}));
}

TEST_F(OneShotTests, AResolverKeptAfterTheSubscriberDisposedDeliversNothing)
{
    ManualResult source;
    std::vector<std::string> log;
    auto direct = record(source.result(), log);
    auto directResolver = *source.resolver;
    auto onMain = record(source.result().observeOnMain(), log);
    auto onMainResolver = *source.resolver;

    // The two orders differ: here disposal comes before the value, while the result on the main
    // queue is given its value first and disposed before the queue runs.
    direct.dispose();
    directResolver.deliver(true);
    onMainResolver.deliver(true);  // posted, then dropped by the dispose below
    onMain.dispose();
    queue->runDueTasks();
    EXPECT_TRUE(log.empty());
    // Both subscriptions count on the same source, one disposal each.
    EXPECT_EQ(source.disposals, 2);
}
