#pragma once

#include <QByteArray>
#include <memory>

#include "Platform/Speech/AudioOutput.h"

class QAudioSink;
class QIODevice;
class QTimer;

namespace platform {

// Plays through Qt Multimedia on the default audio output, as it is when `start` runs.
// Without an output device every sample is dropped and the stream counts as drained.
class QtAudioOutput final : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;

    void start(int sampleRate) override;
    void write(std::vector<std::int16_t> samples) override;
    void stop() override;
    void truncate(std::uint64_t count) override;
    [[nodiscard]] std::uint64_t queuedSamples() const override;
    [[nodiscard]] std::uint64_t playedSamples() const override;

private:
    void feed();
    void checkDrained();

    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;  // owned by sink_
    std::unique_ptr<QTimer> feedTimer_;
    QByteArray pending_;  // written but not yet handed to the sink
    int sampleRate_ = 0;
    std::uint64_t written_ = 0;  // samples accepted since start
    std::uint64_t limit_ = UINT64_MAX;
};

}  // namespace platform
