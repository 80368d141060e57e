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

    // The process's session, kept in SharedInstances (where a test puts one that fails or
    // succeeds on purpose): the speech backend's, on Qt Multimedia (loaded by this first
    // call), or without the backend one that cannot be activated.
    [[nodiscard]] static AudioSession& shared();
};

}  // namespace platform
