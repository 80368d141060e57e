/*
 * Keeps one speech service in a function-local static pointer and speaks through its synthesizer.
 * shared() fills the pointer when it is empty, and resetSharedForTesting() empties it, so the next
 * shared() call builds a new service.
 */
#include "Services/TextToSpeechService.h"

#include <optional>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/Services/AudioSession.h"

namespace {
std::unique_ptr<TextToSpeechService>& sharedService() {
    static std::unique_ptr<TextToSpeechService> service;
    return service;
}
}  // namespace

TextToSpeechService::TextToSpeechService() : synthesizer(platform::SpeechSynthesizer::make()) {}

TextToSpeechService& TextToSpeechService::shared() {
    auto& service = sharedService();
    if (!service) service.reset(new TextToSpeechService());
    return *service;
}

void TextToSpeechService::resetSharedForTesting() {
    // Destroys the service, so references obtained earlier from shared() must not be used
    // afterwards.
    sharedService().reset();
}

void TextToSpeechService::speak(const std::string& text) {
    // Checked before the stop, so blank text leaves current speech running.
    if (platform::UnicodeText::isBlank(text)) return;

    synthesizer->stopSpeaking(platform::SpeechBoundary::Immediate);

    auto& session = platform::AudioSession::shared();
    std::optional<std::string> error = session.setCategoryPlayback();
    // Activation is tried only once the category is set; error holds whichever step failed first.
    if (!error) error = session.setActive(true);
    if (error) platform::Console::print("Failed to activate audio session: " + *error);

    platform::SpeechUtterance utterance;
    utterance.text = text;
    utterance.rate = platform::SpeechUtterance::kMaximumSpeechRate * 0.5;
    utterance.voiceLanguage = "en-US";
    synthesizer->speak(utterance);
}

void TextToSpeechService::stopSpeaking() {
    synthesizer->stopSpeaking(platform::SpeechBoundary::Immediate);
}
