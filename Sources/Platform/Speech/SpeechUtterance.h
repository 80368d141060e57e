#pragma once

#include <optional>
#include <string>

namespace platform {

// One text to be spoken, with how to speak it.
struct SpeechUtterance {
    // `rate` is a fraction of the engine's maximum rate: 0 is the slowest the engine
    // speaks, kMaximumSpeechRate the fastest, kDefaultSpeechRate a normal pace.
    static constexpr double kMaximumSpeechRate = 1.0;
    static constexpr double kDefaultSpeechRate = 0.5;

    std::string text;  // UTF-8, spoken as given
    // A BCP 47 language tag such as "en-US"; absent, or without a voice for it, the
    // engine's default voice speaks.
    std::optional<std::string> voiceLanguage;
    double rate = kDefaultSpeechRate;
};

// Where a stop takes effect: at once, mid-word, or at the end of the word being spoken.
enum class SpeechBoundary { Immediate, Word };

}  // namespace platform
