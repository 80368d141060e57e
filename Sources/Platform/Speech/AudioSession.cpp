#include "Platform/Speech/AudioSession.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Speech/SpeechBackend.h"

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
}  // namespace

AudioSession& AudioSession::shared()
{
    return SharedInstances::get<AudioSession>([]() -> std::shared_ptr<AudioSession> {
        SpeechBackend* backend = SpeechBackend::shared();
        if (!backend) return std::make_shared<UnavailableAudioSession>();
        return backend->makeAudioSession();
    });
}

}  // namespace platform
