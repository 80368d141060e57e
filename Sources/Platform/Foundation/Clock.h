#pragma once

#include <cstdint>

namespace platform {

// Milliseconds on the monotonic clock, for delays and animation timing.
using Milliseconds = std::int64_t;

// The process's two clocks. Under the virtual main queue both are virtual: they move
// only when a test (or the automation driver) lets time pass.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic time in milliseconds since an arbitrary origin.
    [[nodiscard]] virtual Milliseconds monotonicMilliseconds() const = 0;

    // Wall-clock time in milliseconds since 1970-01-01 UTC.
    [[nodiscard]] virtual std::int64_t wallMilliseconds() const = 0;

    // Wall-clock seconds since 1970 for stored times: rounded to the nearest second,
    // halves away from zero.
    [[nodiscard]] std::int64_t wallSeconds() const { return roundedSeconds(wallMilliseconds()); }

    [[nodiscard]] static std::int64_t roundedSeconds(std::int64_t milliseconds);

    // The clock of the installed main queue.
    [[nodiscard]] static const Clock& current();
};

// The real clocks of the machine.
class SystemClock final : public Clock {
public:
    [[nodiscard]] Milliseconds monotonicMilliseconds() const override;
    [[nodiscard]] std::int64_t wallMilliseconds() const override;
};

}  // namespace platform
