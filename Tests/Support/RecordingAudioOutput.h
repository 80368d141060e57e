#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Speech/AudioOutput.h"

// An audio device for tests: keeps what is written queued until the test plays it, and
// records starts, stops and truncations.
class RecordingAudioOutput final : public platform::AudioOutput {
public:
    void start(int sampleRate) override;
    void write(std::vector<std::int16_t> samples) override;
    void stop() override;
    void truncate(std::uint64_t count) override;
    [[nodiscard]] std::uint64_t queuedSamples() const override { return written_ - played_; }
    [[nodiscard]] std::uint64_t playedSamples() const override { return played_; }

    // Plays up to `count` queued samples (all of them by default); fires `onDrained`
    // when nothing is left queued.
    void play(std::uint64_t count = UINT64_MAX);

    [[nodiscard]] int starts() const { return starts_; }
    [[nodiscard]] int stops() const { return stops_; }
    [[nodiscard]] int writes() const { return writes_; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] std::uint64_t limit() const { return limit_; }

private:
    int sampleRate_ = 0;
    int starts_ = 0;
    int stops_ = 0;
    int writes_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t played_ = 0;
    std::uint64_t limit_ = UINT64_MAX;
};
