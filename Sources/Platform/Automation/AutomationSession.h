#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Automation/ViewQuery.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Core/Key.h"
#include "Platform/UI/Core/Touch.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"
#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

class VirtualMainQueue;
class Window;

// The in-process driver of a running application, as Documentation/Automation.md describes
// `zarvish --automation`: each command is a method answering the protocol's JSON
// (`{"ok":true, ...}` or `{"ok":false,"error":"..."}`). A command that fails changes
// nothing. The stdin/stdout driver, the screenshot tour and end-to-end tests use it.
//
// Views are looked up in the key window; every tap and swipe goes through
// `Window::sendTouch` (hit testing and gesture recognisers), every delay through the
// main queue. After a touch, a life-cycle event or a URL, the tasks due now run, as the
// event loop would run them. Main thread only; one session at a time.
class AutomationSession {
public:
    struct Options {
        // The installed virtual queue. Nothing when time is real: the installed queue
        // then runs in Qt's event loop, and `advance` waits real time while processing
        // events. On virtual time the real input that has arrived (Qt's pending events:
        // network answers, file changes, socket messages, the window's own events) is
        // delivered before each task that `advance` runs, and by `idle` and `settle`.
        std::shared_ptr<VirtualMainQueue> virtualQueue;
        // Collect the console lines for `console` instead of printing them (restored
        // when the session ends).
        bool captureConsole = true;
        // The pixel ratio of `screenshot`.
        double screenshotPixelRatio = 2;
        // Lines printed before the session began (while the process was being set up),
        // the first that `console` returns.
        std::vector<std::string> earlierConsoleLines;
        // Writes a PNG of the key window at `pixelRatio` to `path`, answering false (with
        // a console line) when it cannot. The host hands its writer in; without one,
        // `screenshot` answers an error.
        std::function<bool(const std::filesystem::path& path, double pixelRatio)> writeScreenshot;
        // The real window that shows the key window, if there is one: `screenshot` then
        // waits (in real time, up to kFrameWait) for the frame the window still owes and
        // is drawn at the window's own pixel ratio, so that it is what the display shows.
        struct ShownWindow {
            std::function<bool()> isFramePending;
            std::function<double()> pixelRatio;
            // A key press as the window's keyboard delivers it (its own keys first);
            // `key` goes there instead of straight to the key window.
            std::function<bool(const KeyPress&)> sendKey;
        };
        std::optional<ShownWindow> shownWindow;
    };

    static constexpr double kDefaultSwipeDistance = 300;
    static constexpr int kSwipeSteps = 10;
    static constexpr Milliseconds kSwipeDuration = 150;
    static constexpr Milliseconds kDefaultSettleTimeout = 5000;
    // How long `screenshot` waits, in real time, for a real window's pending frame.
    static constexpr Milliseconds kFrameWait = 1000;
    // The longest single `advance` (ten years): beyond it the clocks would overflow.
    static constexpr Milliseconds kMaxAdvance = 10LL * 366 * 24 * 3600 * 1000;

    explicit AutomationSession(Options options);
    ~AutomationSession();
    AutomationSession(const AutomationSession&) = delete;
    AutomationSession& operator=(const AutomationSession&) = delete;

    // One command of the protocol: an object whose "cmd" (or "command") names it, with
    // the command's fields.
    nlohmann::json perform(const nlohmann::json& command);
    // One line of the protocol; a line that is not a JSON object answers ok false.
    nlohmann::json performLine(std::string_view line);
    // A command that the application adds to the protocol (its own features, such as
    // letting phones join): `perform` hands it the whole command object and answers what
    // it answers, after running the tasks due then. A command of the protocol's own
    // cannot be replaced. Registered before a session starts; main thread only.
    using Command = std::function<nlohmann::json(const nlohmann::json& command)>;
    static void addCommand(const std::string& verb, Command command);

    // Set by `quit`; the driver ends after answering it.
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }

    // The commands. Each answers the protocol's object, "ok" included.
    nlohmann::json advance(Milliseconds milliseconds);
    nlohmann::json idle();
    // Waits in real time, up to `timeout`, until no real input is in flight
    // (InFlightInput), delivering it as it arrives and running the tasks due now; virtual
    // time does not pass. `pending` is what is still in flight (0 when settled).
    nlohmann::json settle(Milliseconds timeout = kDefaultSettleTimeout);
    nlohmann::json screens() const;
    nlohmann::json tree(const std::optional<ViewQuery>& root = std::nullopt);
    nlohmann::json find(const ViewQuery& query);
    // A touch down and up at the view's centre (or the point). `hit` is the node of the
    // view that hit testing found there (passing over views held back by an animation or
    // a screen coming in), null when nothing takes touches there or the window ignores
    // interaction.
    nlohmann::json tap(const ViewQuery& query);
    nlohmann::json tap(Point pointInWindow);
    nlohmann::json swipe(SwipeDirection direction, const std::optional<ViewQuery>& target = std::nullopt,
                         double distance = kDefaultSwipeDistance);
    // One wheel or touchpad scroll of `delta` points (positive y towards the content's end)
    // at the view's centre, else the window's centre (Window::sendWheel); `handled` tells
    // whether a view took it.
    nlohmann::json wheel(Point delta, const std::optional<ViewQuery>& target = std::nullopt);
    // A key press and release sent to the key window (Window::sendKey), as the keyboard
    // would; `handled` tells whether a command took it.
    nlohmann::json key(const KeyPress& press);
    // What assistive tools see (AccessibilityTree), of the whole window or from `root`.
    nlohmann::json accessible(const std::optional<ViewQuery>& root = std::nullopt);
    nlohmann::json app(std::string_view event);
    nlohmann::json openUrl(std::string_view url);
    // A file dropped on the key window at the point (default: its centre), as the host
    // window delivers one (Window::sendDrop); `accepted` tells whether it was taken.
    nlohmann::json drop(const std::filesystem::path& path, std::optional<Point> pointInWindow = std::nullopt);
    nlohmann::json console();
    nlohmann::json defaults() const;
    nlohmann::json platformRecords() const;
    nlohmann::json screenshot(const std::filesystem::path& path);
    nlohmann::json quit();

    // The key window after its layout pass, or nothing.
    [[nodiscard]] Window* keyWindow() const;

    [[nodiscard]] static nlohmann::json okAnswer(nlohmann::json fields = nlohmann::json::object());
    [[nodiscard]] static nlohmann::json errorAnswer(std::string_view message);

private:
    void deliverArrivedInput();
    // Processes Qt's events for up to `milliseconds` of real time, or until `done` holds
    // (checked after each delivery and each run of due tasks). Answers `done()`.
    bool waitRealTime(Milliseconds milliseconds, const std::function<bool()>& done);
    void runDueTasks();
    void letTimePass(Milliseconds milliseconds);
    [[nodiscard]] Milliseconds now() const;
    void sendTouch(std::uint64_t id, TouchPhase phase, Point location);

    Options options_;
    std::vector<std::string> consoleLines_;
    Milliseconds realStart_ = 0;
    std::uint64_t nextTouchId_ = 1000;
    bool quitRequested_ = false;
};

}  // namespace platform
