#include "Platform/UI/Core/QueueFrameSource.h"

#include "Platform/UI/Core/FrameClock.h"

namespace platform {

QueueFrameSource::~QueueFrameSource()
{
    stop();
}

void QueueFrameSource::start(FrameClock& clock)
{
    MainQueue& queue = MainQueue::main();
    if (timer_ != 0 && queue_ == &queue) return;
    queue_ = &queue;
    FrameClock* target = &clock;
    timer_ = queue.postRepeating(kInterval,
                                 [target, &queue] { target->deliverFrame(queue.clock().monotonicMilliseconds()); });
}

void QueueFrameSource::stop()
{
    // A timer on a queue that is no longer installed went away with that queue.
    if (timer_ != 0 && queue_ == &MainQueue::main()) MainQueue::main().cancel(timer_);
    timer_ = 0;
    queue_ = nullptr;
}

}  // namespace platform
