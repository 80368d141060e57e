/*
 * Exercises the relays: what a new listener receives, in which order values arrive, and what ends
 * a listener. Listeners append to one shared log, so its sequence shows the order across listeners
 * as well as the values. Delivery happens inside accept(), so these tests read the log without
 * running the queue. The later tests change the listeners or the value from within a delivery,
 * where the order is easiest to break.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Rx/BehaviorRelay.h"
#include "Platform/Rx/DisposeBag.h"
#include "Platform/Rx/PublishRelay.h"

#include "Platform/Rx/MainQueueFixture.h"

using platform::BehaviorRelay;
using platform::Disposable;
using platform::DisposeBag;
using platform::Observable;
using platform::PublishRelay;

class RelayTests : public MainQueueFixture {
protected:
    // Subscribes a listener that logs "name:value".
    template <class Relay>
    Disposable listen(const Relay& relay, const std::string& name)
    {
        // The name is copied into the callback, but the log is reached through the fixture, which
        // outlives the relays local to a test.
        return relay.subscribe([this, name](const int& value) { log.push_back(name + ":" + std::to_string(value)); });
    }

    std::vector<std::string> log;
};

TEST_F(RelayTests, BehaviorRelayReplaysAtSubscriptionThenDeliversInSubscriptionOrder)
{
    BehaviorRelay<int> relay(1);
    DisposeBag bag;
    listen(relay, "a").disposed(bag);
    relay.accept(2);
    // Subscribing after 2 was accepted replays 2 to this listener alone, which gives b:2 between
    // a:2 and a:3.
    listen(relay, "b").disposed(bag);
    relay.accept(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "b:2", "a:3", "b:3"}));
    EXPECT_EQ(relay.value(), 3);
    EXPECT_EQ(queue->pendingTaskCount(), 0u);  // nothing went through the main queue
}

TEST_F(RelayTests, PublishRelayDeliversOnlyWhatComesAfterSubscribing)
{
    PublishRelay<int> relay;
    DisposeBag bag;
    relay.accept(1);
    listen(relay, "a").disposed(bag);
    relay.accept(2);
    listen(relay, "b").disposed(bag);
    relay.accept(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "a:3", "b:3"}));
}

TEST_F(RelayTests, ReleasingTheBagEndsItsListenersButDroppingAHandleDoesNot)
{
    BehaviorRelay<int> relay(0);
    {
        DisposeBag bag;
        listen(relay, "bagged").disposed(bag);
        // This handle leaves scope together with the bag, but its destructor does not unsubscribe,
        // so the listener stays on the relay for the rest of the test.
        auto dropped = listen(relay, "dropped");
    }
    log.clear();
    relay.accept(1);
    EXPECT_EQ(log, (std::vector<std::string>{"dropped:1"}));

    DisposeBag first;
    listen(relay, "first").disposed(first);
    first = DisposeBag();  // replacing a bag releases what it held
    log.clear();
    relay.accept(2);
    EXPECT_EQ(log, (std::vector<std::string>{"dropped:2"}));
}

TEST_F(RelayTests, DisposeIsIdempotentAndEndsTheListener)
{
    PublishRelay<int> relay;
    auto subscription = listen(relay, "a");
    EXPECT_FALSE(subscription.isDisposed());
    subscription.dispose();
    subscription.dispose();
    EXPECT_TRUE(subscription.isDisposed());
    // A handle that was made without any subscription counts as disposed from the start.
    EXPECT_TRUE(Disposable().isDisposed());
    relay.accept(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(RelayTests, ListenersMayDisposeAndSubscribeDuringDelivery)
{
    BehaviorRelay<int> relay(0);
    DisposeBag bag;
    Disposable self;
    Disposable later;
    // The relay replays 0 inside this call, before the handle is assigned. The callback therefore
    // disposes itself only on 1, when the handle is in place.
    self = relay.subscribe([&](const int& value) {
        log.push_back("self:" + std::to_string(value));
        if (value == 1) self.dispose();
    });
    relay
        .subscribe([&](const int& value) {
            log.push_back("killer:" + std::to_string(value));
            if (value == 1) {
                // The third listener is removed before its turn, so it must not see 1 although the
                // delivery had already begun.
                later.dispose();
                // The newcomer gets 1 once, from the replay. Also including it in the running
                // delivery would log it twice.
                listen(relay, "newcomer").disposed(bag);
            }
        })
        .disposed(bag);
    later = listen(relay, "later");
    log.clear();

    relay.accept(1);
    EXPECT_EQ(log, (std::vector<std::string>{"self:1", "killer:1", "newcomer:1"}));
    log.clear();
    relay.accept(2);
    EXPECT_EQ(log, (std::vector<std::string>{"killer:2", "newcomer:2"}));
}

TEST_F(RelayTests, AValueAcceptedDuringDeliveryFollowsTheCurrentOne)
{
    BehaviorRelay<int> relay(0);
    DisposeBag bag;
    relay
        .subscribe([&](const int& value) {
            log.push_back("a:" + std::to_string(value));
            // The nested value waits until 1 has reached both listeners. Delivering it on the spot
            // would put a:2 and b:2 ahead of b:1.
            if (value == 1) relay.accept(2);
        })
        .disposed(bag);
    listen(relay, "b").disposed(bag);
    log.clear();
    relay.accept(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2"}));
    EXPECT_EQ(relay.value(), 2);
}

TEST_F(RelayTests, ObservableOutlivesTheRelay)
{
    // Held in an optional so that the test can destroy the relay while the stream taken from it
    // lives on.
    std::optional<BehaviorRelay<int>> relay(std::in_place, 7);
    Observable<int> stream = relay->asObservable();
    auto existing = listen(*relay, "existing");
    relay.reset();
    // The stream still replays 7, so the current value belongs to state that the stream keeps
    // alive.
    auto late = stream.subscribe([&](const int& value) { log.push_back("late:" + std::to_string(value)); });
    EXPECT_EQ(log, (std::vector<std::string>{"existing:7", "late:7"}));
    existing.dispose();
    late.dispose();
}
