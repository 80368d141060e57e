#include "Platform/Speech/RecordingSpeechSynthesizer.h"

#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Speech/AudioOutput.h"
#include "Platform/Speech/DeferredSpeechSynthesizer.h"

namespace platform {

namespace {

// An output without a device: everything written is gone at once.
class DroppingAudioOutput final : public AudioOutput {
public:
    void start(int) override { written_ = 0; }
    void write(std::vector<std::int16_t> samples) override { written_ += samples.size(); }
    void stop() override {}
    void truncate(std::uint64_t) override {}
    [[nodiscard]] std::uint64_t queuedSamples() const override { return 0; }
    [[nodiscard]] std::uint64_t playedSamples() const override { return written_; }

private:
    std::uint64_t written_ = 0;
};

}  // namespace

RecordingSpeechSynthesizer::RecordingSpeechSynthesizer()
    : engine_(std::make_shared<DeferredSpeechSynthesizer>(
          [](SpeechBackend&) -> std::shared_ptr<AudioOutput> { return std::make_shared<DroppingAudioOutput>(); }))
{
    engine_->onUtteranceEnd = [this](const SpeechReport& report) {
        if (onUtteranceEnd) onUtteranceEnd(report);
    };
}

RecordingSpeechSynthesizer::~RecordingSpeechSynthesizer() = default;

void RecordingSpeechSynthesizer::speak(const SpeechUtterance& utterance)
{
    spoken_.push_back(utterance.text);
    utterances_.push_back(utterance);
    if (auto& services = RecordingServices::shared(); services.isRecording()) services.spoken.push_back(utterance.text);
    engine_->speak(utterance);
}

bool RecordingSpeechSynthesizer::stopSpeaking(SpeechBoundary boundary)
{
    stops_.push_back(boundary);
    if (auto& services = RecordingServices::shared(); services.isRecording()) ++services.speechStops;
    return engine_->stopSpeaking(boundary);
}

bool RecordingSpeechSynthesizer::isSpeaking() const
{
    return engine_->isSpeaking();
}

bool RecordingSpeechSynthesizer::isAvailable()
{
    return engine_->isAvailable();
}

}  // namespace platform
