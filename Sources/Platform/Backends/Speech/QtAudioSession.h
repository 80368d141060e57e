#pragma once

#include "Platform/Speech/AudioSession.h"

namespace platform {

// The audio session on Qt Multimedia: active only while an audio output device exists.
class QtAudioSession final : public AudioSession {
public:
    static constexpr const char* kNoOutputDevice = "no audio output device";

    std::optional<std::string> setCategoryPlayback() override;
    std::optional<std::string> setActive(bool active) override;
    [[nodiscard]] bool isActive() const override { return active_; }

private:
    bool active_ = false;
};

}  // namespace platform
