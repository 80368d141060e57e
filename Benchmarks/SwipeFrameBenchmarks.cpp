/*
 * Times what one frame costs while the top card of a stack is dragged sideways, with and without
 * an accessibility listener installed. Both benchmarks build the same card screen, attach it to a
 * HostWindow and move the top card in a repeating 20-frame cycle. BM_SwipeFrame paints the damaged
 * region and then notifies the accessibility bridge, while BM_AccessibilityBridgeAfterFrame
 * replaces the painting with a plain layout pass. The listener is static state shared by both, so
 * each installs its own before the loop and clears it afterwards.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "Platform/Host/AccessibilityBridge.h"
#include "Platform/Host/HostSurface.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/Window.h"

using namespace platform;

namespace {

constexpr double kPixelRatio = 3;
constexpr int kStackedCards = 4;
// After this many frames the card jumps back to its starting place and the drag begins again.
constexpr int kFramesPerSwipe = 20;

// Adds a white bold label with no line limit, so long text wraps within the given frame.
std::shared_ptr<Label> label(View& parent, const std::string& text, Rect frame)
{
    auto made = std::make_shared<Label>(text);
    made->setFont(Font::system(20, FontWeight::Bold));
    made->setTextColor(Color::white());
    made->setNumberOfLines(0);
    made->setFrame(frame);
    parent.addSubview(made);
    return made;
}

// Half the width as corner radius makes a circle only for square frames such as the 44 × 44 and 50
// × 50 ones used here. The button has no title or image, so `name` is set as its accessibility
// label.
std::shared_ptr<Button> imageButton(View& parent, const std::string& name, Rect frame)
{
    auto button = std::make_shared<Button>();
    button->setAccessibilityLabel(name);
    button->setBackgroundColor(Color::hex(0x333333));
    button->setCornerRadius(frame.width() / 2);
    button->setFrame(frame);
    parent.addSubview(button);
    return button;
}

// The card screen's kind of tree: header controls, counters, a stack of rounded cards
// with a rainbow border and wrapped text, the footer. Answers the card on top.
std::shared_ptr<View> buildCardScreen(Window& window)
{
    window.setFrame({0, 0, 393, 852});
    window.setBackgroundColor(Color::hex(0x111111));
    imageButton(window, "Back", {20, 59, 44, 44});
    label(window, "2 Topics, 1/57 cards", {20, 133, 300, 24});
    label(window, "Zarvish", {20, 157, 353, 43});
    std::shared_ptr<View> top;
    // Runs from the back of the stack to the front, so the card at depth 0 is added last and is
    // the one returned. The tops lie 16 points apart: 177, 193, 209 and 225.
    for (int depth = kStackedCards - 1; depth >= 0; --depth) {
        auto card = std::make_shared<View>();
        card->setFrame({12, 225.0 - depth * 16, 369, 613});
        card->setCornerRadius(30);
        card->setClipsToBounds(true);
        GradientLayer rainbow;
        rainbow.colors = {Color::hex(0xFFFBDB), Color::hex(0xEE30FA), Color::hex(0x241EC9)};
        card->insertGradientLayer(rainbow);
        auto container = std::make_shared<View>();
        // Inset by 4 points on each side (369 - 8 = 361, 613 - 8 = 605), which leaves the gradient
        // visible as a border. The radius shrinks by the same 4, from 30 to 26, to keep the
        // corners concentric.
        container->setFrame({4, 4, 361, 605});
        container->setBackgroundColor(Color::hex(0x111111));
        container->setCornerRadius(26);
        card->addSubview(container);
        label(*container, "has a favourite spoon and will defend it at every family dinner", {16, 30, 290, 200});
        // Only the front card stays exposed to accessibility; the three behind it are hidden.
        card->setAccessibilityElementsHidden(depth > 0);
        window.addSubview(card);
        top = card;
    }
    imageButton(window, "Share", {323, 709, 50, 50});
    imageButton(window, "Speaker on", {323, 769, 50, 50});
    label(window, "Swipe left/right for the next card", {20, 801, 353, 17});
    return top;
}

// One frame of a card being dragged to the side: its new place, the layout pass, the
// drawing, and what the accessibility bridge does after a frame.
void BM_SwipeFrame(benchmark::State& state)
{
    const bool listening = state.range(0) != 0;
    auto window = std::make_shared<Window>();
    // Done before host.attachKeyWindow(), which takes no argument and so depends on a key window
    // being set already.
    window->makeKeyAndVisible();
    const auto top = buildCardScreen(*window);
    // Focus goes to the wrapped text: the card's first subview is the container, and the
    // container's first is the label. The focused element therefore moves with the card in every
    // frame.
    AccessibilityTree::setFocus(top->subviews().front()->subviews().front().get());
    HostWindow host;
    host.resize(393, 852);
    host.attachKeyWindow();
    // The listener ignores its events; its presence is what differs between the two runs. Spelling
    // out std::function in the other branch gives both branches a common type, and its empty value
    // means no listener.
    AccessibilityBridge::setListenerForTesting(listening ? [](QAccessibleEvent&) {}
                                                         : std::function<void(QAccessibleEvent&)>());

    // Painted as the host window paints: the region that shows the damage.
    const QSize size(393, 852);
    const HostSurface surface(size, kPixelRatio);
    QImage target(static_cast<int>(393 * kPixelRatio), static_cast<int>(852 * kPixelRatio),
                  QImage::Format_ARGB32_Premultiplied);
    // With the ratio set on the image, QPainter maps points to pixels by itself, so the loop needs
    // no scale call.
    target.setDevicePixelRatio(kPixelRatio);
    int frame = 0;
    for (auto _ : state) {
        // Runs from 0 to 0.95 in steps of 0.05. At frame 10 it is 0.5, giving a rotation of 0.13
        // and a shift of 200 points.
        const double progress = static_cast<double>(frame++ % kFramesPerSwipe) / kFramesPerSwipe;
        top->setTransform(
            AffineTransform::rotation(0.26 * progress).concatenating(AffineTransform::translation(400 * progress, 0)));
        QPainter painter(&target);
        // The damage is taken after the new transform is set and before paint is entered, so it
        // can cover this frame's move.
        surface.paint(painter, window.get(), surface.takeDamage(*window));
        painter.end();
        // Told only once painting has ended, and inside the timed loop, so the bridge's work
        // counts towards the frame.
        host.accessibilityBridge()->frameDidPaint();
        benchmark::DoNotOptimize(target.constBits());
    }
    // Clears the static listener so that it does not carry over into the next run.
    AccessibilityBridge::setListenerForTesting(nullptr);
    state.SetLabel(listening ? "assistive tool listening" : "no assistive tool");
}
BENCHMARK(BM_SwipeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The bridge's own share of a frame, without the drawing.
void BM_AccessibilityBridgeAfterFrame(benchmark::State& state)
{
    const bool listening = state.range(0) != 0;
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    const auto top = buildCardScreen(*window);
    HostWindow host;
    host.resize(393, 852);
    host.attachKeyWindow();
    AccessibilityBridge::setListenerForTesting(listening ? [](QAccessibleEvent&) {}
                                                         : std::function<void(QAccessibleEvent&)>());
    int frame = 0;
    for (auto _ : state) {
        // Shifts by 20 points per frame up to 380, the same steps as in BM_SwipeFrame but without
        // the rotation.
        top->setTransform(AffineTransform::translation((frame++ % kFramesPerSwipe) * 20.0, 0));
        // Nothing is painted here, so the layout pass is asked for directly; its cost is part of
        // the measured time.
        window->layoutIfNeeded();
        host.accessibilityBridge()->frameDidPaint();
    }
    AccessibilityBridge::setListenerForTesting(nullptr);
    state.SetLabel(listening ? "assistive tool listening" : "no assistive tool");
}
BENCHMARK(BM_AccessibilityBridgeAfterFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
