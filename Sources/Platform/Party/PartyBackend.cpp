#include "Platform/Party/PartyBackend.h"

#include "Platform/Foundation/PlatformModule.h"

namespace platform {

PartyBackend* PartyBackend::shared()
{
    return static_cast<PartyBackend*>(PlatformModule::backend(kModuleName, "phones cannot join"));
}

}  // namespace platform
