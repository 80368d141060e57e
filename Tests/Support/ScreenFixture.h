#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"
#include "Platform/UI/Screens/ViewController.h"

namespace testing_support {

// Hosts screens the way the application runs them, for screen-level tests: a virtual
// main queue installed for the fixture's life, the main screen set to a device preset,
// and a key window of the device's size whose root is the screen under test. Touches go
// through Window::sendTouch (hit testing and gesture recognisers) with virtual time, as
// the automation driver sends them.
//
// Tear-down releases the root, runs what was left on the queue, and restores the
// default queue, device and shared tab bar item appearance.
class ScreenFixture {
public:
    explicit ScreenFixture(const platform::DevicePreset& device = platform::DevicePreset::defaultPreset());
    ~ScreenFixture();
    ScreenFixture(const ScreenFixture&) = delete;
    ScreenFixture& operator=(const ScreenFixture&) = delete;

    [[nodiscard]] platform::VirtualMainQueue& queue() { return *queue_; }
    [[nodiscard]] platform::Window& window() { return *window_; }

    // Makes `root` the window's root screen and runs a layout pass.
    void setRoot(std::shared_ptr<platform::ViewController> root);
    // Runs the window's layout pass.
    void layout();
    // Lets `ms` of virtual time pass (animations, transitions, delayed tasks), then lays out.
    void advance(platform::Milliseconds ms);
    // Runs what is due now, without letting time pass.
    void runDueTasks();

    // A touch down and up at the point (window points) or at the view's centre. Answers
    // the view the hit test found, if any.
    platform::View* tap(platform::Point point);
    platform::View* tap(const platform::View& view);
    // A touch moving `distance` points in `direction` from the view's centre (or the
    // point) in 10 steps over 150 ms of virtual time.
    void swipe(platform::Point from, platform::SwipeDirection direction, double distance = 300);
    void swipe(const platform::View& view, platform::SwipeDirection direction, double distance = 300);
    // A key press sent to the window (Window::sendKey), then what is due now runs, as
    // after a touch. Answers whether a command took it.
    bool key(platform::Key key, platform::KeyModifiers modifiers = platform::KeyModifiers::None);
    // Sends one touch at the current virtual time.
    void sendTouch(platform::TouchPhase phase, platform::Point point);

    // The first view in tree order (depth first) with the accessibility identifier, or
    // whose text (a label's text, a tab item's title) is `text`; nullptr when none.
    [[nodiscard]] platform::View* findById(const std::string& identifier) const;
    [[nodiscard]] platform::View* findByText(const std::string& text) const;
    [[nodiscard]] std::vector<platform::View*> findAll(const std::function<bool(const platform::View&)>& matches) const;
    // The text a view shows, or an empty string.
    [[nodiscard]] static std::string textOf(const platform::View& view);
    // Whether the view and its ancestors are visible, so a person could see it.
    [[nodiscard]] static bool isVisible(const platform::View& view);

private:
    std::shared_ptr<platform::VirtualMainQueue> queue_;
    std::shared_ptr<platform::Window> window_;
    std::uint64_t nextTouchId_ = 1;
    std::uint64_t currentTouchId_ = 0;
};

}  // namespace testing_support
