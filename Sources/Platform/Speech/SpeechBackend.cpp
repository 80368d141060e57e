#include "Platform/Speech/SpeechBackend.h"

#include "Platform/Foundation/PlatformModule.h"

namespace platform {

SpeechBackend* SpeechBackend::shared()
{
    return static_cast<SpeechBackend*>(PlatformModule::backend(kModuleName, "speech is off"));
}

}  // namespace platform
