#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Foundation/MainQueue.h"

namespace platform {

// A main queue whose time passes only when asked to. Tasks run in order of due time and
// then of posting; nothing runs outside `advance`, `runDueTasks` and `runUntil`.
// Both clocks are virtual: the wall clock starts at `wallStartSeconds` and moves with
// the monotonic one.
class VirtualMainQueue final : public MainQueue {
public:
    static constexpr std::int64_t kDefaultWallStartSeconds = 1'800'000'000;

    explicit VirtualMainQueue(std::int64_t wallStartSeconds = kDefaultWallStartSeconds);

    TaskId post(std::function<void()> task) override;
    TaskId postAfter(Milliseconds delay, std::function<void()> task) override;
    TaskId postRepeating(Milliseconds interval, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void sleep(Milliseconds duration) override;
    [[nodiscard]] const Clock& clock() const override { return clock_; }

    // Lets `duration` milliseconds pass, running every task due by then (including the
    // ones those tasks post), each at its own due time.
    void advance(Milliseconds duration);
    // The same, calling `beforeEachTask` before each task runs and once before it returns
    // (a driver delivers the real input that has arrived there, so that it comes in
    // between the tasks as it would on real time).
    void advance(Milliseconds duration, const std::function<void()>& beforeEachTask);

    // Runs every task due now, without letting time pass.
    void runDueTasks();

    // For work that finishes on other threads or in Qt's event loop (network, speech):
    // processes Qt events and runs due tasks, without moving virtual time, until
    // `condition` holds or `realTimeout` of real time has passed. Answers the condition.
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds realTimeout);

    [[nodiscard]] Milliseconds now() const { return now_; }
    [[nodiscard]] std::size_t pendingTaskCount() const;

private:
    class VirtualClock final : public Clock {
    public:
        explicit VirtualClock(const VirtualMainQueue& queue) : queue_(queue) {}
        [[nodiscard]] Milliseconds monotonicMilliseconds() const override { return queue_.now_; }
        [[nodiscard]] std::int64_t wallMilliseconds() const override
        {
            return queue_.wallStartMilliseconds_ + queue_.now_;
        }

    private:
        const VirtualMainQueue& queue_;
    };

    struct Key {
        Milliseconds due;
        std::uint64_t sequence;
        auto operator<=>(const Key&) const = default;
    };
    struct Task {
        TaskId id;
        Milliseconds interval;  // 0 for a one-shot task
        std::function<void()> run;
    };

    TaskId schedule(Milliseconds due, Milliseconds interval, std::function<void()> task);
    void takeForeignPosts();
    bool runNextDueBy(Milliseconds limit);

    VirtualClock clock_;
    std::int64_t wallStartMilliseconds_;
    Milliseconds now_ = 0;
    std::uint64_t nextSequence_ = 0;
    TaskId nextId_ = 1;
    std::map<Key, Task> tasks_;
    std::map<TaskId, Key> keys_;
    TaskId runningRepeatingId_ = 0;
    bool runningRepeatingCancelled_ = false;

    // Tasks posted from other threads wait here until the main thread takes them.
    mutable std::mutex foreignMutex_;
    std::condition_variable foreignPosted_;
    std::vector<std::pair<TaskId, std::function<void()>>> foreignPosts_;
    std::thread::id mainThread_;
};

}  // namespace platform
