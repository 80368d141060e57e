#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/UI/Core/Touch.h"

namespace platform {

class GestureRecognizer;
class View;
class Window;

// Delivers the touches of one window, one finger at a time. At touch-down it hit-tests
// the tree and collects the enabled recognisers of the hit view and its ancestors,
// innermost first. Every touch of the sequence goes to those recognisers and then to
// the hit view, until a recogniser recognises: that one wins, every other recogniser of
// the sequence fails, and (if the winner cancels touches in view) the hit view gets
// touchesCancelled and nothing more of this sequence. A recogniser that waits for the
// failure of another (a pan for a swipe) may not begin while that one is possible.
//
// Touches that begin while the window ignores interaction are dropped as a whole
// sequence. Main thread only.
class TouchDispatcher {
public:
    explicit TouchDispatcher(Window& window) : window_(window) {}

    void send(const Touch& touch);
    // Cancels the sequence in progress, if any (the view and active recognisers are told).
    void cancelCurrent();
    [[nodiscard]] bool isTracking() const { return sequence_.has_value(); }

private:
    struct Sequence {
        std::uint64_t touchId = 0;
        std::weak_ptr<View> hitView;
        bool hitIsWindow = false;
        bool viewReceivesTouches = true;
        bool viewBegan = false;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        GestureRecognizer* winner = nullptr;
    };

    void begin(const Touch& touch);
    void feedRecognizers(const Touch& touch);
    void feed(GestureRecognizer& recognizer, const Touch& touch);
    void deliverToView(const Touch& touch);
    [[nodiscard]] View* hitView() const;

    Window& window_;
    std::optional<Sequence> sequence_;
};

}  // namespace platform
