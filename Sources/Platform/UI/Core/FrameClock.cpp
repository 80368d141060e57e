#include "Platform/UI/Core/FrameClock.h"

#include <algorithm>

#include "Platform/UI/Core/QueueFrameSource.h"

namespace platform {

FrameClock::Subscription& FrameClock::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        reset();
        clock_ = other.clock_;
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void FrameClock::Subscription::reset()
{
    if (id_ == 0) return;
    const std::uint64_t id = id_;
    id_ = 0;
    clock_->unsubscribe(id);
}

FrameClock& FrameClock::main()
{
    // Never destroyed: subscriptions held by other process-long objects may outlive any
    // static destruction order.
    static FrameClock* clock = new FrameClock();
    return *clock;
}

FrameClock::FrameClock() : source_(std::make_shared<QueueFrameSource>()) {}

FrameClock::~FrameClock()
{
    source_->stop();
}

FrameClock::Subscription FrameClock::subscribe(FrameCallback callback)
{
    const std::uint64_t id = nextId_++;
    subscribers_.push_back({id, std::make_shared<FrameCallback>(std::move(callback))});
    source_->start(*this);
    return {this, id};
}

void FrameClock::unsubscribe(std::uint64_t id)
{
    std::erase_if(subscribers_, [id](const Subscriber& subscriber) { return subscriber.id == id; });
    if (subscribers_.empty()) source_->stop();
}

void FrameClock::setSource(std::shared_ptr<FrameSource> source)
{
    if (!source) source = std::make_shared<QueueFrameSource>();
    if (source == source_) return;
    source_->stop();
    source_ = std::move(source);
    if (!subscribers_.empty()) source_->start(*this);
}

void FrameClock::deliverFrame(Milliseconds frameTime)
{
    if (delivering_) return;
    lastFrameTime_ = frameTime;
    ++frameCount_;
    delivering_ = true;
    // The subscribers of this frame; each is looked up again before it runs, in case an
    // earlier one removed it. The callback is held while it runs, as it may remove itself.
    std::vector<std::uint64_t> due;
    due.reserve(subscribers_.size());
    for (const Subscriber& subscriber : subscribers_) due.push_back(subscriber.id);
    for (const std::uint64_t id : due) {
        const auto found = std::find_if(subscribers_.begin(), subscribers_.end(),
                                        [id](const Subscriber& subscriber) { return subscriber.id == id; });
        if (found == subscribers_.end()) continue;
        const std::shared_ptr<FrameCallback> callback = found->callback;
        (*callback)(frameTime);
    }
    delivering_ = false;
}

}  // namespace platform
