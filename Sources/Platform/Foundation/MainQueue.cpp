/*
 * Holds the process's main queue behind a mutex and builds the Qt-backed one when a look-up finds
 * none.
 */
#include "Platform/Foundation/MainQueue.h"

#include <mutex>
#include <utility>

#include "Platform/Foundation/QtMainQueue.h"

namespace platform {

namespace {
std::shared_ptr<MainQueue>& installedQueue()
{
    static std::shared_ptr<MainQueue> queue;
    return queue;
}

// Worker threads reach the queue to post while the main thread may install another one.
std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The caller must hold `installMutex()`, since this may write the shared pointer.
std::shared_ptr<MainQueue>& installedOrDefault()
{
    auto& queue = installedQueue();
    if (!queue) queue = std::make_shared<QtMainQueue>();
    return queue;
}
}  // namespace

MainQueue& MainQueue::main()
{
    std::lock_guard lock(installMutex());
    return *installedOrDefault();
}

TaskId MainQueue::postToMain(std::function<void()> task)
{
    // This copy keeps the queue alive after the lock is gone, so the post itself runs unlocked.
    std::shared_ptr<MainQueue> queue;
    {
        std::lock_guard lock(installMutex());
        queue = installedOrDefault();
    }
    return queue->post(std::move(task));
}

void MainQueue::install(std::shared_ptr<MainQueue> queue)
{
    // Declared outside the locked block, so the old queue is destroyed after unlocking; a
    // destructor that comes back here would otherwise deadlock.
    std::shared_ptr<MainQueue> previous;
    {
        std::lock_guard lock(installMutex());
        previous = std::exchange(installedQueue(), std::move(queue));
    }
}

}  // namespace platform
