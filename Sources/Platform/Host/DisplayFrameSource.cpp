#include "Platform/Host/DisplayFrameSource.h"

#include <QScreen>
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
    const Milliseconds now = MainQueue::main().clock().monotonicMilliseconds();
    if (lastFrame_ && now - *lastFrame_ >= 0 && now - *lastFrame_ < shortestFrameInterval()) {
        window_.requestUpdate();
        return;
    }
    lastFrame_ = now;
    clock_->deliverFrame(now);
    if (clock_) window_.requestUpdate();
}

Milliseconds DisplayFrameSource::shortestFrameInterval() const
{
    // Four fifths of the interval leave room for a frame that comes a little early.
    constexpr double kShareOfRefresh = 0.8;
    constexpr double kDefaultRate = 60;
    const QScreen* screen = window_.screen();
    const double rate = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : kDefaultRate;
    return static_cast<Milliseconds>(kShareOfRefresh * 1000 / rate);
}

void DisplayFrameSource::windowExposed()
{
    if (clock_) window_.requestUpdate();
}

}  // namespace platform
