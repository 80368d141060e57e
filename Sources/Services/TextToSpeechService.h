#pragma once

#include <string>

// Reads texts aloud, one utterance at a time, always cutting off the one before.
// Main thread only. It does not decide whether speech is wanted; its callers do.
// Screens hold this interface and reach it through `shared()`; how the voice is made
// is the implementation's business.
class TextToSpeechService {
public:
    virtual ~TextToSpeechService() = default;

    // The process's service (a TextToSpeechServiceImpl), built on first use and kept
    // until the process ends in platform::SharedInstances, where a test may put another.
    [[nodiscard]] static TextToSpeechService& shared();

    // Speaks `text` exactly as given, in the "en-US" voice at half the maximum rate, after
    // stopping whatever is being spoken. A text that is blank once trimmed of white space
    // and line breaks is ignored: nothing is stopped or spoken. Returns at once.
    // A failure to prepare the audio session is printed and speech goes on. Without the
    // speech engine nothing happens.
    virtual void speak(const std::string& text) = 0;

    // Stops speaking at the immediate boundary; nothing else is reset.
    virtual void stopSpeaking() = 0;

    // Whether anything can be spoken: false when the speech engine cannot be loaded (one
    // console line says so). Asking may load the engine.
    [[nodiscard]] virtual bool isAvailable() { return true; }
};
