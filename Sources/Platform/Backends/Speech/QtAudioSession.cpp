#include "Platform/Backends/Speech/QtAudioSession.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace platform {

std::optional<std::string> QtAudioSession::setCategoryPlayback()
{
    // Qt Multimedia has no categories: playing is all this process does with sound.
    return std::nullopt;
}

std::optional<std::string> QtAudioSession::setActive(bool active)
{
    if (active && QMediaDevices::audioOutputs().isEmpty()) {
        active_ = false;
        return std::string(kNoOutputDevice);
    }
    active_ = active;
    return std::nullopt;
}

}  // namespace platform
