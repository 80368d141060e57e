#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Observer.h"

namespace platform {

// The state shared by a relay and the observables made from it (BehaviorRelay,
// PublishRelay), so that subscriptions outlive the relay object.
//
// Each accepted value reaches the subscribers in subscription order, synchronously. A
// value accepted while a delivery is under way (from a subscriber, or from another
// thread) is delivered after that one has reached everybody, by the delivering thread.
// A subscriber added during a delivery does not receive that value (a replaying relay
// has just replayed it). The lock guards the bookkeeping only; no callback runs under it.
template <class T>
class RelayCore : public std::enable_shared_from_this<RelayCore<T>> {
public:
    // With a value the relay replays its latest value to each new subscriber.
    static std::shared_ptr<RelayCore> make(std::optional<T> initial)
    {
        return std::shared_ptr<RelayCore>(new RelayCore(std::move(initial)));
    }

    void accept(T value)
    {
        std::unique_lock lock(mutex_);
        ++sequence_;
        if (latest_) latest_ = value;
        pending_.emplace_back(sequence_, std::move(value));
        if (delivering_) return;
        delivering_ = true;
        while (!pending_.empty()) {
            auto [sequence, next] = std::move(pending_.front());
            pending_.pop_front();
            std::vector<Observer<T>> receivers;
            receivers.reserve(subscribers_.size());
            for (const auto& subscriber : subscribers_) {
                if (subscriber.joinedAt < sequence) receivers.push_back(subscriber.observer);
            }
            lock.unlock();
            for (const auto& receiver : receivers) receiver.onNext(next);
            lock.lock();
        }
        delivering_ = false;
    }

    // Only for a replaying relay.
    [[nodiscard]] T value() const
    {
        std::lock_guard lock(mutex_);
        return *latest_;
    }

    // Holds this state, so it stays valid after the relay object is gone.
    [[nodiscard]] Observable<T> asObservable()
    {
        return Observable<T>::create(
            [core = this->shared_from_this()](Observer<T> observer) { return core->add(std::move(observer)); });
    }

private:
    struct Subscriber {
        std::uint64_t id;
        std::uint64_t joinedAt;  // the sequence number of the latest value when it joined
        Observer<T> observer;
    };

    explicit RelayCore(std::optional<T> initial) : latest_(std::move(initial)) {}

    Disposable add(Observer<T> observer)
    {
        std::optional<T> replay;
        std::uint64_t id = 0;
        {
            std::lock_guard lock(mutex_);
            id = nextId_++;
            subscribers_.push_back({id, sequence_, observer});
            replay = latest_;
        }
        if (replay) observer.onNext(*replay);
        return Disposable([weak = this->weak_from_this(), id] {
            if (auto core = weak.lock()) core->remove(id);
        });
    }

    void remove(std::uint64_t id)
    {
        std::optional<Subscriber> removed;  // released outside the lock
        std::lock_guard lock(mutex_);
        for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it) {
            if (it->id == id) {
                removed.emplace(std::move(*it));
                subscribers_.erase(it);
                break;
            }
        }
    }

    mutable std::mutex mutex_;
    std::optional<T> latest_;
    std::uint64_t sequence_ = 0;
    std::uint64_t nextId_ = 1;
    std::vector<Subscriber> subscribers_;
    std::deque<std::pair<std::uint64_t, T>> pending_;
    bool delivering_ = false;
};

}  // namespace platform
