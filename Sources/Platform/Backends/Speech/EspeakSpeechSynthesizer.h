#pragma once

#include <memory>

#include "Platform/Backends/Speech/EspeakEngine.h"
#include "Platform/Speech/AudioOutput.h"
#include "Platform/Speech/SpeechSynthesizer.h"

namespace platform {

// Speaks with espeak-ng (synthesis on the engine's worker thread) into `output`, to
// which the audio is handed on the main queue as it is produced. Build it with
// std::make_shared: pending engine callbacks hold it weakly.
class EspeakSpeechSynthesizer final : public SpeechSynthesizer,
                                      public std::enable_shared_from_this<EspeakSpeechSynthesizer> {
public:
    explicit EspeakSpeechSynthesizer(std::shared_ptr<AudioOutput> output);
    ~EspeakSpeechSynthesizer() override;

    void speak(const SpeechUtterance& utterance) override;
    // Immediate: stops the sound, drops the queued audio and aborts the synthesis at
    // once. Word: aborts the synthesis and lets the audio play up to the start of the
    // next word.
    bool stopSpeaking(SpeechBoundary boundary) override;
    [[nodiscard]] bool isSpeaking() const override { return current_ != nullptr; }

private:
    struct Speech;

    void received(const std::shared_ptr<Speech>& speech, EspeakEngine::Chunk chunk);
    void ended(const std::shared_ptr<Speech>& speech, std::uint64_t samples);
    void cancel(std::shared_ptr<Speech> speech);
    void reportIfOver(std::shared_ptr<Speech> speech);

    std::shared_ptr<AudioOutput> output_;
    // The utterance being spoken, if any. Helpers take a Speech by value: they may reset it.
    std::shared_ptr<Speech> current_;
};

}  // namespace platform
