/*
 * Gets the speech module's backend from the module loader, as a typed pointer.
 */
#include "Platform/Services/SpeechBackend.h"

#include "Platform/Services/PlatformModule.h"

namespace platform {

SpeechBackend* SpeechBackend::shared()
{
    return static_cast<SpeechBackend*>(PlatformModule::backend(kModuleName, "speech is off"));
}

}  // namespace platform
