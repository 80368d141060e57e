#include "Platform/Services/AudioSession.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Services/QtAudioSession.h"

namespace platform {

AudioSession& AudioSession::shared()
{
    return SharedInstances::get<AudioSession>([] { return std::make_shared<QtAudioSession>(); });
}

}  // namespace platform
