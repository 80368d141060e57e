#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

// The process's use of sound output. Main thread only. Each operation answers nothing
// on success, or a readable description of why it failed.
class AudioSession {
public:
    virtual ~AudioSession() = default;

    // Declares that the process plays sound (and records none).
    virtual std::optional<std::string> setCategoryPlayback() = 0;

    // Activating fails when there is no audio output device; deactivating always works.
    virtual std::optional<std::string> setActive(bool active) = 0;

    [[nodiscard]] virtual bool isActive() const = 0;

    // The installed session; until something is installed, the one of the speech backend
    // (on Qt Multimedia, loaded on this first call), or without the backend one that
    // cannot be activated.
    [[nodiscard]] static AudioSession& shared();

    // Replaces the shared session (tests install one that fails or succeeds on purpose).
    // Passing nullptr restores the Qt Multimedia one.
    static void install(std::shared_ptr<AudioSession> session);
};

}  // namespace platform
