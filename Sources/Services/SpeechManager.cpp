#include "Services/SpeechManager.h"

namespace {
std::unique_ptr<SpeechManager>& sharedManager() {
    static std::unique_ptr<SpeechManager> manager;
    return manager;
}
}  // namespace

SpeechManager::SpeechManager() : speechSynthesizer(platform::SpeechSynthesizer::make()) {}

SpeechManager& SpeechManager::shared() {
    auto& manager = sharedManager();
    if (!manager) manager.reset(new SpeechManager());
    return *manager;
}

void SpeechManager::resetSharedForTesting() {
    sharedManager().reset();
}
