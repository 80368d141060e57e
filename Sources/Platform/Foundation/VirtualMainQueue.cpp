#include "Platform/Foundation/VirtualMainQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <thread>

#include "Platform/Foundation/Contract.h"

namespace platform {

namespace {
constexpr std::string_view kMainThreadOnly = "only `post` is called off the main thread";
}  // namespace

// The constructing thread counts as the main thread from here on.
VirtualMainQueue::VirtualMainQueue(std::int64_t wallStartSeconds)
    : clock_(*this), wallStartMilliseconds_(wallStartSeconds * 1000), mainThread_(std::this_thread::get_id())
{
}

TaskId VirtualMainQueue::schedule(Milliseconds due, Milliseconds interval, std::function<void()> task)
{
    const TaskId id = nextId_++;
    // The sequence breaks ties: tasks with keys {100, 4} and {100, 5} are both due at 100 and run
    // in the order they were posted.
    const Key key{due, nextSequence_++};
    tasks_.emplace(key, Task{id, interval, std::move(task)});
    keys_.emplace(id, key);
    return id;
}

TaskId VirtualMainQueue::post(std::function<void()> task)
{
    if (std::this_thread::get_id() != mainThread_) {
        std::lock_guard lock(foreignMutex_);
        // Ids of foreign posts come from the top half of the id space so that they
        // never meet the main thread's ids.
        static std::uint64_t nextForeignId = std::uint64_t{1} << 63;
        const TaskId id = nextForeignId++;
        foreignPosts_.emplace_back(id, std::move(task));
        foreignPosted_.notify_all();
        return id;
    }
    return schedule(now_, 0, std::move(task));
}

TaskId VirtualMainQueue::postAfter(Milliseconds delay, std::function<void()> task)
{
    if (!ZARVISH_EXPECTS(std::this_thread::get_id() == mainThread_, kMainThreadOnly)) return 0;
    return schedule(now_ + std::max<Milliseconds>(0, delay), 0, std::move(task));
}

TaskId VirtualMainQueue::postRepeating(Milliseconds interval, std::function<void()> task)
{
    if (!ZARVISH_EXPECTS(std::this_thread::get_id() == mainThread_, kMainThreadOnly)) return 0;
    interval = std::max<Milliseconds>(1, interval);
    return schedule(now_ + interval, interval, std::move(task));
}

void VirtualMainQueue::cancel(TaskId id)
{
    if (!ZARVISH_EXPECTS(std::this_thread::get_id() == mainThread_, kMainThreadOnly)) return;
    if (id == runningRepeatingId_) runningRepeatingCancelled_ = true;
    const auto found = keys_.find(id);
    if (found != keys_.end()) {
        tasks_.erase(found->second);
        keys_.erase(found);
        return;
    }
    std::lock_guard lock(foreignMutex_);
    std::erase_if(foreignPosts_, [id](const auto& post) { return post.first == id; });
}

void VirtualMainQueue::sleep(Milliseconds duration)
{
    if (!ZARVISH_EXPECTS(std::this_thread::get_id() == mainThread_, kMainThreadOnly)) return;
    now_ += std::max<Milliseconds>(0, duration);
}

void VirtualMainQueue::takeForeignPosts()
{
    std::vector<std::pair<TaskId, std::function<void()>>> posts;
    {
        std::lock_guard lock(foreignMutex_);
        posts.swap(foreignPosts_);
    }
    for (auto& [id, task] : posts) {
        const Key key{now_, nextSequence_++};
        tasks_.emplace(key, Task{id, 0, std::move(task)});
        keys_.emplace(id, key);
    }
}

bool VirtualMainQueue::runNextDueBy(Milliseconds limit)
{
    takeForeignPosts();
    if (tasks_.empty() || tasks_.begin()->first.due > limit) return false;

    // Taken out of both maps before it runs, since the task may itself post or cancel.
    auto node = tasks_.extract(tasks_.begin());
    Task task = std::move(node.mapped());
    keys_.erase(task.id);
    // An overdue task never turns time back: due at 50 with `now_` at 80, it runs at 80.
    now_ = std::max(now_, node.key().due);

    if (task.interval == 0) {
        task.run();
        return true;
    }
    runningRepeatingId_ = task.id;
    runningRepeatingCancelled_ = false;
    task.run();
    runningRepeatingId_ = 0;
    if (!runningRepeatingCancelled_) {
        // Counted from the planned time, not from `now_`: after a sleep to 200, a task due at 100
        // with interval 30 also runs for 130, 160 and 190. It keeps its id, so the caller can
        // still cancel it.
        const Key key{node.key().due + task.interval, nextSequence_++};
        keys_.emplace(task.id, key);
        tasks_.emplace(key, std::move(task));
    }
    return true;
}

void VirtualMainQueue::advance(Milliseconds duration)
{
    advance(duration, {});
}

void VirtualMainQueue::advance(Milliseconds duration, const std::function<void()>& beforeEachTask)
{
    const Milliseconds target = now_ + std::max<Milliseconds>(0, duration);
    while (true) {
        if (beforeEachTask) beforeEachTask();
        if (!runNextDueBy(target)) break;
    }
    // Time reaches the target even if the last task was due earlier, and stays put if a task slept
    // beyond it.
    now_ = std::max(now_, target);
}

void VirtualMainQueue::runDueTasks()
{
    while (runNextDueBy(now_)) {
    }
}

bool VirtualMainQueue::runUntil(const std::function<bool()>& condition, std::chrono::milliseconds realTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + realTimeout;
    while (true) {
        runDueTasks();
        // Tested before the deadline, so even a zero timeout gets one full pass.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        std::unique_lock lock(foreignMutex_);
        // A foreign post ends the wait at once; otherwise 2 ms pass before the condition is polled
        // again.
        foreignPosted_.wait_for(lock, std::chrono::milliseconds(2), [this] { return !foreignPosts_.empty(); });
    }
}

std::size_t VirtualMainQueue::pendingTaskCount() const
{
    std::lock_guard lock(foreignMutex_);
    return tasks_.size() + foreignPosts_.size();
}

}  // namespace platform
