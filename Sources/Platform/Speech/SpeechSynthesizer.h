#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Speech/SpeechUtterance.h"

namespace platform {

// How an utterance ended.
enum class SpeechEnd {
    Finished,   // its last sample was played (or, without a device, synthesised)
    Cancelled,  // a stop or a new `speak` cut it
};

struct SpeechReport {
    SpeechUtterance utterance;
    SpeechEnd end = SpeechEnd::Finished;
    // Samples the engine produced for it before it finished or was aborted.
    std::uint64_t synthesisedSamples = 0;
};

// Speaks one utterance at a time. Main thread only; speech goes on in the background.
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;

    // Starts speaking `utterance`, cutting off at once whatever was being spoken.
    virtual void speak(const SpeechUtterance& utterance) = 0;

    // Stops the current utterance at `boundary`. Answers whether something was being
    // spoken.
    virtual bool stopSpeaking(SpeechBoundary boundary) = 0;

    // True from `speak` until the utterance finishes or is stopped.
    [[nodiscard]] virtual bool isSpeaking() const = 0;

    // Whether this synthesizer can speak at all (its engine could be loaded); asking may
    // load the engine.
    [[nodiscard]] virtual bool isAvailable() { return true; }

    // Fires on the main queue once per utterance, after it has ended and its synthesis
    // has stopped on the engine's thread. For tests and diagnostics; nothing depends on it.
    std::function<void(const SpeechReport&)> onUtteranceEnd;

    // The process's synthesizer: the espeak-ng one that plays through the default audio
    // output, or, while the platform services record (`RecordingServices::isRecording`,
    // automation and the tour), a `RecordingSpeechSynthesizer` that synthesises and
    // records without playing. Either loads the speech backend (SpeechBackend) only when
    // it is first asked to speak.
    [[nodiscard]] static std::shared_ptr<SpeechSynthesizer> make();
};

}  // namespace platform
