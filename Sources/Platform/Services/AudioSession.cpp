#include "Platform/Services/AudioSession.h"

#include "Platform/Services/SpeechBackend.h"

namespace platform {

namespace {
// The session while the speech backend cannot be loaded: there is no sound output.
class UnavailableAudioSession final : public AudioSession {
public:
    std::optional<std::string> setCategoryPlayback() override { return std::nullopt; }
    std::optional<std::string> setActive(bool active) override
    {
        if (active) return std::string("the speech module is not loaded");
        return std::nullopt;
    }
    [[nodiscard]] bool isActive() const override { return false; }
};

std::shared_ptr<AudioSession>& installedSession()
{
    static std::shared_ptr<AudioSession> session;
    return session;
}
}  // namespace

AudioSession& AudioSession::shared()
{
    auto& session = installedSession();
    if (!session) {
        SpeechBackend* backend = SpeechBackend::shared();
        session = backend ? backend->makeAudioSession() : std::make_shared<UnavailableAudioSession>();
    }
    return *session;
}

void AudioSession::install(std::shared_ptr<AudioSession> session)
{
    installedSession() = std::move(session);
}

}  // namespace platform
