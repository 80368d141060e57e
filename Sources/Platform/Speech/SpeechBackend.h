#pragma once

#include <memory>

#include "Platform/Speech/AudioOutput.h"
#include "Platform/Speech/AudioSession.h"
#include "Platform/Speech/SpeechSynthesizer.h"

namespace platform {

// The speech engine (espeak-ng) and the sound output (Qt Multimedia), built as the module
// "speech" (PlatformModule) so that their libraries are loaded when something is first
// spoken, not at start. Main thread only.
class SpeechBackend {
public:
    virtual ~SpeechBackend() = default;

    // A synthesizer on the speech engine that plays into `output`.
    [[nodiscard]] virtual std::shared_ptr<SpeechSynthesizer> makeSynthesizer(std::shared_ptr<AudioOutput> output) = 0;
    // The default audio output of the system.
    [[nodiscard]] virtual std::shared_ptr<AudioOutput> makeAudioOutput() = 0;
    // The audio session on the sound output.
    [[nodiscard]] virtual std::shared_ptr<AudioSession> makeAudioSession() = 0;

    // The loaded module's backend; null (after one console line) when it cannot be loaded.
    [[nodiscard]] static SpeechBackend* shared();

    static constexpr const char* kModuleName = "speech";
};

}  // namespace platform
