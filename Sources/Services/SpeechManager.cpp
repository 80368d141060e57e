/*
 * Builds the shared instance on first use; the factory uses new because make_shared cannot reach
 * the private constructor.
 */
#include "Services/SpeechManager.h"

#include "Platform/Foundation/SharedInstances.h"

SpeechManager::SpeechManager() : speechSynthesizer(platform::SpeechSynthesizer::make()) {}

SpeechManager& SpeechManager::shared()
{
    return platform::SharedInstances::get<SpeechManager>(
        [] { return std::shared_ptr<SpeechManager>(new SpeechManager()); });
}
