#pragma once

#include <memory>

#include "Platform/Speech/SpeechSynthesizer.h"

// A second shared holder of a speech synthesizer. Nothing is spoken through it and no
// behaviour depends on it.
class SpeechManager {
public:
    // Built on first use, kept until the process ends (or platform::SharedInstances'
    // test hook drops it).
    [[nodiscard]] static SpeechManager& shared();

    std::shared_ptr<platform::SpeechSynthesizer> speechSynthesizer;

private:
    SpeechManager();
};
