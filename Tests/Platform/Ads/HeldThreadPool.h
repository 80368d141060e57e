#pragma once

#include <QThreadPool>
#include <future>

// Keeps every thread of Qt's global pool busy until `release`, so that work handed to the
// pool meanwhile waits: a test can look at what happens before a worker has run.
class HeldThreadPool {
public:
    HeldThreadPool()
    {
        auto* pool = QThreadPool::globalInstance();
        const std::shared_future<void> released = released_.get_future().share();
        for (int thread = 0; thread < pool->maxThreadCount(); ++thread) pool->start([released] { released.wait(); });
    }
    ~HeldThreadPool() { release(); }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    void release()
    {
        if (isHeld_) released_.set_value();
        isHeld_ = false;
    }

private:
    std::promise<void> released_;
    bool isHeld_ = true;
};
