#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The idle-timer switch. While it is disabled the screen is kept awake through the
// desktop's screensaver-inhibit service on the D-Bus session bus
// (org.freedesktop.ScreenSaver, Inhibit / UnInhibit). Where there is no bus or no such
// service it does nothing, silently. The calls are asynchronous; nothing blocks the main
// queue. Main thread only.
class IdleTimer {
public:
    // The process's switch, on the session bus, kept in SharedInstances; the launcher lets
    // it go while Qt still runs.
    [[nodiscard]] static IdleTimer& shared();

    // A switch on the bus at `busAddress` (a D-Bus address such as "unix:path=…"), or on
    // the session bus when none is given. The bus is reached on the first `setDisabled(true)`.
    explicit IdleTimer(std::optional<std::string> busAddress = std::nullopt);
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    // True keeps the screen awake, false lets the desktop dim and lock it again.
    void setDisabled(bool disabled);
    [[nodiscard]] bool isDisabled() const { return disabled_; }

    // Whether the desktop has granted the inhibition (it holds our cookie).
    [[nodiscard]] bool isKeepingScreenAwake() const { return cookie_.has_value(); }

    // Whether a request to the desktop is still unanswered.
    [[nodiscard]] bool isWaitingForTheDesktop() const { return inhibitPending_; }

private:
    // The bus, reached on first use, and the owner of the calls still unanswered.
    struct Bus;

    void update();

    std::unique_ptr<Bus> bus_;
    bool disabled_ = false;
    bool inhibitPending_ = false;
    std::optional<std::uint32_t> cookie_;
};

}  // namespace platform
