#include "Platform/Host/DisplayFrameSource.h"

#include <QWindow>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/FrameClock.h"

namespace platform {

void DisplayFrameSource::start(FrameClock& clock)
{
    clock_ = &clock;
    // Qt keeps at most one request pending, so asking again while frames flow changes
    // nothing.
    window_.requestUpdate();
}

void DisplayFrameSource::stop()
{
    clock_ = nullptr;
}

void DisplayFrameSource::frameArrived()
{
    if (!clock_) return;
    clock_->deliverFrame(MainQueue::main().clock().monotonicMilliseconds());
    if (clock_) window_.requestUpdate();
}

void DisplayFrameSource::windowExposed()
{
    if (clock_) window_.requestUpdate();
}

}  // namespace platform
