#pragma once

#include <memory>
#include <string>

#include "Platform/Speech/SpeechSynthesizer.h"
#include "Services/TextToSpeechService.h"

// The speech service on a platform speech synthesizer, prepared for playback through
// the platform's audio session.
class TextToSpeechServiceImpl final : public TextToSpeechService {
public:
    // On a synthesizer from `platform::SpeechSynthesizer::make()`.
    TextToSpeechServiceImpl();
    // On `synthesizer` (tests hand in a recording one); never null.
    explicit TextToSpeechServiceImpl(std::shared_ptr<platform::SpeechSynthesizer> synthesizer);

    void speak(const std::string& text) override;
    void stopSpeaking() override;
    [[nodiscard]] bool isAvailable() override;

    // The only state of the service.
    const std::shared_ptr<platform::SpeechSynthesizer> synthesizer;
};
