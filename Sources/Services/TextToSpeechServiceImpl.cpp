#include "Services/TextToSpeechServiceImpl.h"

#include <optional>
#include <utility>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/Speech/AudioSession.h"

TextToSpeechService& TextToSpeechService::shared()
{
    return platform::SharedInstances::get<TextToSpeechService>(
        [] { return std::make_shared<TextToSpeechServiceImpl>(); });
}

// Delegates to the injecting constructor, so the const synthesizer member is set in one place.
TextToSpeechServiceImpl::TextToSpeechServiceImpl() : TextToSpeechServiceImpl(platform::SpeechSynthesizer::make()) {}

TextToSpeechServiceImpl::TextToSpeechServiceImpl(std::shared_ptr<platform::SpeechSynthesizer> synthesizer_)
    : synthesizer(std::move(synthesizer_))
{
}

void TextToSpeechServiceImpl::speak(const std::string& text)
{
    // Both guards come before the stop and the session setup, so a rejected call leaves current
    // speech and the audio session alone.
    if (platform::UnicodeText::isBlank(text)) return;
    // Without the engine there is nothing to prepare the sound for (it said so once).
    if (!synthesizer->isAvailable()) return;

    synthesizer->stopSpeaking(platform::SpeechBoundary::Immediate);

    auto& session = platform::AudioSession::shared();
    std::optional<std::string> error = session.setCategoryPlayback();
    // Skipped when setting the category failed, so the first error is the one printed. Speech
    // continues either way.
    if (!error) error = session.setActive(true);
    if (error) platform::Console::print("Failed to activate audio session: " + *error);

    platform::SpeechUtterance utterance;
    utterance.text = text;
    utterance.rate = platform::SpeechUtterance::kMaximumSpeechRate * 0.5;
    utterance.voiceLanguage = "en-US";
    synthesizer->speak(utterance);
}

void TextToSpeechServiceImpl::stopSpeaking()
{
    synthesizer->stopSpeaking(platform::SpeechBoundary::Immediate);
}

bool TextToSpeechServiceImpl::isAvailable()
{
    return synthesizer->isAvailable();
}
