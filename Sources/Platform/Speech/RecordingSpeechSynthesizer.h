#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Speech/SpeechSynthesizer.h"

namespace platform {

class DeferredSpeechSynthesizer;

// Synthesises with espeak-ng like the real synthesizer (loading the speech backend at the
// first `speak`) but plays nothing: the audio is dropped as it comes. Records every text it is asked to speak and every
// stop, oldest first, for the automation driver and for tests.
class RecordingSpeechSynthesizer final : public SpeechSynthesizer {
public:
    RecordingSpeechSynthesizer();
    ~RecordingSpeechSynthesizer() override;

    void speak(const SpeechUtterance& utterance) override;
    bool stopSpeaking(SpeechBoundary boundary) override;
    [[nodiscard]] bool isSpeaking() const override;
    [[nodiscard]] bool isAvailable() override;

    [[nodiscard]] const std::vector<std::string>& spoken() const { return spoken_; }
    [[nodiscard]] const std::vector<SpeechBoundary>& stops() const { return stops_; }
    // Every utterance asked for, with its voice and rate.
    [[nodiscard]] const std::vector<SpeechUtterance>& utterances() const { return utterances_; }

private:
    std::shared_ptr<DeferredSpeechSynthesizer> engine_;
    std::vector<std::string> spoken_;
    std::vector<SpeechUtterance> utterances_;
    std::vector<SpeechBoundary> stops_;
};

}  // namespace platform
