#pragma once

#include "Platform/Foundation/PlatformModule.h"
#include "Platform/Speech/SpeechBackend.h"

namespace platform {

// The speech module's backend: espeak-ng for the voice, Qt Multimedia for the sound.
class EspeakSpeechBackend final : public SpeechBackend {
public:
    std::shared_ptr<SpeechSynthesizer> makeSynthesizer(std::shared_ptr<AudioOutput> output) override;
    std::shared_ptr<AudioOutput> makeAudioOutput() override;
    std::shared_ptr<AudioSession> makeAudioSession() override;
};

}  // namespace platform

// The module's entry (PlatformModule): the backend, its engine posting through `host`.
extern "C" __attribute__((visibility("default"))) void* zarvish_speech_backend(const platform::ModuleHost* host);
