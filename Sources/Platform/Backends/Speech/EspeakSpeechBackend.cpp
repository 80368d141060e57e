/*
 * Makes the speech module's parts and exports its entry point. The entry connects the engine to
 * the host's main queue before it returns the backend, so no synthesizer can be made through it
 * earlier.
 */
#include "Platform/Backends/Speech/EspeakSpeechBackend.h"

#include "Platform/Backends/Speech/EspeakEngine.h"
#include "Platform/Backends/Speech/EspeakSpeechSynthesizer.h"
#include "Platform/Backends/Speech/QtAudioOutput.h"
#include "Platform/Backends/Speech/QtAudioSession.h"

namespace platform {

std::shared_ptr<SpeechSynthesizer> EspeakSpeechBackend::makeSynthesizer(std::shared_ptr<AudioOutput> output)
{
    return std::make_shared<EspeakSpeechSynthesizer>(std::move(output));
}

std::shared_ptr<AudioOutput> EspeakSpeechBackend::makeAudioOutput()
{
    return std::make_shared<QtAudioOutput>();
}

std::shared_ptr<AudioSession> EspeakSpeechBackend::makeAudioSession()
{
    return std::make_shared<QtAudioSession>();
}

}  // namespace platform

void* zarvish_speech_backend(const platform::ModuleHost* host)
{
    // A host without postToMain is refused, because the engine would have no way to deliver audio
    // or ends.
    if (!host || !host->postToMain) return nullptr;
    platform::EspeakEngine::setMainThreadPoster(host->postToMain);
    static platform::EspeakSpeechBackend backend;
    return static_cast<platform::SpeechBackend*>(&backend);
}
