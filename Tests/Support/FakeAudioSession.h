#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Speech/AudioSession.h"

// An audio session for tests: answers the errors it is given and records each call
// ("category playback", "active", "inactive").
class FakeAudioSession final : public platform::AudioSession {
public:
    std::optional<std::string> categoryError;
    std::optional<std::string> activateError;
    std::vector<std::string> calls;

    std::optional<std::string> setCategoryPlayback() override
    {
        calls.emplace_back("category playback");
        return categoryError;
    }
    std::optional<std::string> setActive(bool active) override
    {
        calls.emplace_back(active ? "active" : "inactive");
        if (active && activateError) return activateError;
        active_ = active;
        return std::nullopt;
    }
    [[nodiscard]] bool isActive() const override { return active_; }

private:
    bool active_ = false;
};
