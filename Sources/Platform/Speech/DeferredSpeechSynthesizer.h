#pragma once

#include <functional>
#include <memory>

#include "Platform/Speech/SpeechSynthesizer.h"

namespace platform {

class AudioOutput;
class SpeechBackend;

// A synthesizer that loads the speech backend (SpeechBackend, a module of its own) when it
// is first asked to speak or whether it can: until then neither the engine nor the sound
// output is in the process. Without the backend nothing is spoken: each utterance ends at
// once, on the main queue, as cancelled with no samples, and `isAvailable` is false.
class DeferredSpeechSynthesizer final : public SpeechSynthesizer,
                                        public std::enable_shared_from_this<DeferredSpeechSynthesizer> {
public:
    // Makes the output the engine plays into, once the backend is there.
    using OutputMaker = std::function<std::shared_ptr<AudioOutput>(SpeechBackend& backend)>;

    explicit DeferredSpeechSynthesizer(OutputMaker makeOutput);
    ~DeferredSpeechSynthesizer() override;

    void speak(const SpeechUtterance& utterance) override;
    bool stopSpeaking(SpeechBoundary boundary) override;
    [[nodiscard]] bool isSpeaking() const override;
    [[nodiscard]] bool isAvailable() override;

private:
    SpeechSynthesizer* engine();

    OutputMaker makeOutput_;
    std::shared_ptr<SpeechSynthesizer> engine_;
    bool looked_ = false;  // the backend was asked for
};

}  // namespace platform
