#include "Platform/Foundation/MainQueue.h"

#include "Platform/Foundation/QtMainQueue.h"

namespace platform {

namespace {
std::shared_ptr<MainQueue>& installedQueue()
{
    static std::shared_ptr<MainQueue> queue;
    return queue;
}
}  // namespace

MainQueue& MainQueue::main()
{
    auto& queue = installedQueue();
    if (!queue) queue = std::make_shared<QtMainQueue>();
    return *queue;
}

void MainQueue::install(std::shared_ptr<MainQueue> queue) { installedQueue() = std::move(queue); }

}  // namespace platform
