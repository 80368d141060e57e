#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "Platform/Foundation/MainQueue.h"

class QObject;
class QTimer;

namespace platform {

// The application's main queue on Qt's event loop of the main thread. Create it on the
// main thread; its tasks run while that thread's event loop runs.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;

    TaskId post(std::function<void()> task) override;
    TaskId postAfter(Milliseconds delay, std::function<void()> task) override;
    TaskId postRepeating(Milliseconds interval, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void sleep(Milliseconds duration) override;
    [[nodiscard]] const Clock& clock() const override { return clock_; }

private:
    struct Task {
        std::function<void()> run;
        QTimer* timer = nullptr;  // owned by context_, for delayed and repeating tasks
        bool repeating = false;
    };

    [[nodiscard]] bool isMainThread() const;
    TaskId add(Task task);
    void schedule(TaskId id, Milliseconds delay, bool repeating);
    void fire(TaskId id);

    SystemClock clock_;
    std::unique_ptr<QObject> context_;
    std::mutex mutex_;
    std::map<TaskId, Task> tasks_;
    TaskId nextId_ = 1;
};

}  // namespace platform
