#include "Platform/Services/AudioSession.h"

#include "Platform/Services/QtAudioSession.h"

namespace platform {

namespace {
std::shared_ptr<AudioSession>& installedSession()
{
    static std::shared_ptr<AudioSession> session;
    return session;
}
}  // namespace

AudioSession& AudioSession::shared()
{
    auto& session = installedSession();
    if (!session) session = std::make_shared<QtAudioSession>();
    return *session;
}

void AudioSession::install(std::shared_ptr<AudioSession> session)
{
    installedSession() = std::move(session);
}

}  // namespace platform
