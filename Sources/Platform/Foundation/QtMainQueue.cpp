#include "Platform/Foundation/QtMainQueue.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <thread>

#include "Platform/Foundation/Contract.h"

namespace platform {

namespace {
// Off the main thread the queue still does what it is asked (it guards its tasks), so the
// safe way out of a broken contract is to go on.
constexpr std::string_view kMainThreadOnly = "only `post` is called off the main thread";
}  // namespace

// With no application object yet, the context stays on the thread that constructs the queue.
QtMainQueue::QtMainQueue() : context_(std::make_unique<QObject>())
{
    // A worker thread that posts first builds the default queue; its tasks still belong on
    // the main thread.
    if (auto* application = QCoreApplication::instance()) context_->moveToThread(application->thread());
}

QtMainQueue::~QtMainQueue() = default;

TaskId QtMainQueue::add(Task task)
{
    std::lock_guard lock(mutex_);
    const TaskId id = nextId_++;
    tasks_.emplace(id, std::move(task));
    return id;
}

TaskId QtMainQueue::post(std::function<void()> task)
{
    const TaskId id = add({std::move(task)});
    // Queued even when called on the main thread, so the task never runs inside `post` itself.
    QMetaObject::invokeMethod(
        context_.get(), [this, id] { fire(id); }, Qt::QueuedConnection);
    return id;
}

bool QtMainQueue::isMainThread() const
{
    return QThread::currentThread() == context_->thread();
}

TaskId QtMainQueue::postAfter(Milliseconds delay, std::function<void()> task)
{
    (void)ZARVISH_EXPECTS(isMainThread(), kMainThreadOnly);
    const TaskId id = add({std::move(task)});
    QMetaObject::invokeMethod(
        context_.get(), [this, id, delay] { schedule(id, delay, false); }, Qt::AutoConnection);
    return id;
}

TaskId QtMainQueue::postRepeating(Milliseconds interval, std::function<void()> task)
{
    (void)ZARVISH_EXPECTS(isMainThread(), kMainThreadOnly);
    const TaskId id = add({std::move(task), nullptr, true});
    QMetaObject::invokeMethod(
        context_.get(), [this, id, interval] { schedule(id, interval, true); }, Qt::AutoConnection);
    return id;
}

void QtMainQueue::schedule(TaskId id, Milliseconds delay, bool repeating)
{
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    {
        std::lock_guard lock(mutex_);
        const auto found = tasks_.find(id);
        // The task was cancelled before this call, queued by another thread, got its turn.
        if (found == tasks_.end()) {
            delete timer;
            return;
        }
        found->second.timer = timer;
    }
    // A Qt timer counts in int milliseconds (24.8 days): a longer delay is waited out in
    // steps rather than wrapped into a negative one that never fires.
    constexpr Milliseconds kLongestTimer = std::numeric_limits<int>::max();
    // A delay of 3000000000 ms first waits 2147483647 ms, then is scheduled again with the
    // remaining 852516353.
    if (!repeating && delay > kLongestTimer) {
        QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id, timer, rest = delay - kLongestTimer] {
            {
                std::lock_guard lock(mutex_);
                const auto found = tasks_.find(id);
                if (found == tasks_.end()) return;
                // Forgotten before it is deleted, so that `cancel` cannot touch a dead timer
                // between two steps.
                found->second.timer = nullptr;
            }
            timer->deleteLater();
            schedule(id, rest, false);
        });
        timer->start(static_cast<int>(kLongestTimer));
        return;
    }
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id] { fire(id); });
    // A negative delay becomes 0 and a repeating interval at least 1. A repeating interval above
    // the limit is shortened to it, as the stepping above covers single runs only.
    timer->start(static_cast<int>(std::clamp<Milliseconds>(delay, repeating ? 1 : 0, kLongestTimer)));
}

void QtMainQueue::fire(TaskId id)
{
    std::function<void()> run;
    {
        std::lock_guard lock(mutex_);
        const auto found = tasks_.find(id);
        if (found == tasks_.end()) return;
        if (found->second.repeating) {
            // A copy, because the task may cancel itself and so erase the stored function while it
            // runs.
            run = found->second.run;
        } else {
            run = std::move(found->second.run);
            // Deleted later, since this call may come from that timer's own signal.
            if (found->second.timer) found->second.timer->deleteLater();
            tasks_.erase(found);
        }
    }
    // Outside the lock: the task may post or cancel, which takes the same non-recursive mutex.
    run();
}

void QtMainQueue::cancel(TaskId id)
{
    (void)ZARVISH_EXPECTS(isMainThread(), kMainThreadOnly);
    std::lock_guard lock(mutex_);
    const auto found = tasks_.find(id);
    if (found == tasks_.end()) return;
    if (found->second.timer) {
        found->second.timer->stop();
        found->second.timer->deleteLater();
    }
    tasks_.erase(found);
}

void QtMainQueue::sleep(Milliseconds duration)
{
    if (duration > 0) std::this_thread::sleep_for(std::chrono::milliseconds(duration));
}

}  // namespace platform
