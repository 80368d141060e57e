#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// A stream of mono signed 16-bit PCM going to a sound device. Main thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Begins a new stream at `sampleRate` samples per second, dropping anything queued.
    virtual void start(int sampleRate) = 0;

    // Queues `samples` behind those written before. Without a device they are dropped.
    virtual void write(std::vector<std::int16_t> samples) = 0;

    // Cuts the sound at once and drops everything queued; the stream is over.
    virtual void stop() = 0;

    // Keeps only the first `count` samples of the stream: the queued ones past it are
    // dropped, and nothing written later is played.
    virtual void truncate(std::uint64_t count) = 0;

    // Samples written since `start` that have not been played yet.
    [[nodiscard]] virtual std::uint64_t queuedSamples() const = 0;

    // Samples of the stream played so far.
    [[nodiscard]] virtual std::uint64_t playedSamples() const = 0;

    // Fires on the main thread when every sample written so far has been played.
    std::function<void()> onDrained;
};

}  // namespace platform
