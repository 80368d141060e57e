#pragma once

#include <memory>
#include <string>

#include "Platform/Services/SpeechSynthesizer.h"

// Reads texts aloud, one utterance at a time, always cutting off the one before.
// Main thread only. It does not decide whether speech is wanted; its callers do.
class TextToSpeechService {
public:
    // Built on first use with a synthesizer from `platform::SpeechSynthesizer::make()`,
    // kept until the process ends (or platform::SharedInstances' test hook drops it).
    [[nodiscard]] static TextToSpeechService& shared();

    // The only state of the service; tests may replace it with a recording synthesizer.
    std::shared_ptr<platform::SpeechSynthesizer> synthesizer;

    // Speaks `text` exactly as given, in the "en-US" voice at half the maximum rate, after
    // stopping whatever is being spoken. A text that is blank once trimmed of white space
    // and line breaks is ignored: nothing is stopped or spoken. Returns at once.
    // A failure to prepare the audio session is printed and speech goes on. Without the
    // speech engine nothing happens.
    void speak(const std::string& text);

    // Stops the synthesizer at the immediate boundary; nothing else is reset.
    void stopSpeaking();

    // Whether anything can be spoken: false when the speech engine cannot be loaded (one
    // console line says so). Asking loads the engine.
    [[nodiscard]] bool isAvailable();

private:
    TextToSpeechService();
};
