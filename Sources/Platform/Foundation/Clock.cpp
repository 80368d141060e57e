/*
 * Reads the machine's clocks in milliseconds and rounds them to seconds for storage.
 */
#include "Platform/Foundation/Clock.h"

#include <chrono>

#include "Platform/Foundation/MainQueue.h"

namespace platform {

std::int64_t Clock::roundedSeconds(std::int64_t milliseconds)
{
    const std::int64_t whole = milliseconds / 1000;
    // The remainder keeps the sign of the input: -1500 gives -1 and -500, hence -2, while -1499
    // stays at -1.
    const std::int64_t rest = milliseconds % 1000;
    if (rest >= 500) return whole + 1;
    if (rest <= -500) return whole - 1;
    return whole;
}

const Clock& Clock::current()
{
    return MainQueue::main().clock();
}

Milliseconds SystemClock::monotonicMilliseconds() const
{
    using namespace std::chrono;
    // `steady_clock` never goes back, even when the wall clock is set.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::wallMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
