#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchmarkApplication.h"
#include "Platform/Automation/AutomationSession.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Host/HostSurface.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/QtRasterizedLayer.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Platform/UI/Lists/CardStackView.h"

// Frames of the real application's screens as the window paints them (the region that
// shows what changed, over the last frame), at device pixel ratios 1, 2 and 3: each
// iteration is one frame, timed alone (manual time), and the counters give the median and
// the 99th percentile over every frame of the run, in wall time and in the processor time
// of the whole process. The empty frame (a bare window of the same size, painted whole)
// is the baseline of the same run.

using namespace platform;

namespace {

constexpr long long kFrameInterval = 8;  // a 120 Hz display

class FrameTimer {
public:
    explicit FrameTimer(benchmark::State& state) : state_(state) {}
    ~FrameTimer()
    {
        if (frames_.empty()) return;
        auto percentile = [](std::vector<double>& values, double p) {
            std::sort(values.begin(), values.end());
            const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
            return values[std::min(index, values.size() - 1)] * 1e3;
        };
        state_.counters["p50_ms"] = percentile(frames_, 0.50);
        state_.counters["p99_ms"] = percentile(frames_, 0.99);
        state_.counters["cpu_p50_ms"] = percentile(processorTimes_, 0.50);
        state_.counters["cpu_p99_ms"] = percentile(processorTimes_, 0.99);
    }

    template <typename Frame>
    void time(const Frame& frame)
    {
        const double processorStart = processorSeconds();
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state_.SetIterationTime(seconds);
        frames_.push_back(seconds);
        processorTimes_.push_back(processorSeconds() - processorStart);
    }

private:
    // The processor time of every thread of the process: on a busy machine, what a frame
    // costs apart from the time it waited for a processor.
    static double processorSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    benchmark::State& state_;
    std::vector<double> frames_;
    std::vector<double> processorTimes_;
};

// What the host window does for one frame, through the same code (HostSurface): lay out,
// take the damage, and paint the region that shows it over the last frame; or, as after
// an expose, paint all of the surface.
class FrameTarget {
public:
    FrameTarget(const Window& window, double pixelRatio)
        : size_(static_cast<int>(std::lround(window.bounds().width())),
                static_cast<int>(std::lround(window.bounds().height()))),
          surface_(size_, pixelRatio),
          image_(static_cast<int>(std::lround(size_.width() * pixelRatio)),
                 static_cast<int>(std::lround(size_.height() * pixelRatio)), QImage::Format_RGB32)
    {
        image_.setDevicePixelRatio(pixelRatio);
        image_.fill(Qt::black);
    }

    void paint(Window& window) { paintRegion(window, surface_.takeDamage(window)); }
    void paintWhole(Window& window) { paintRegion(window, QRegion(QRect(QPoint(0, 0), size_))); }

private:
    void paintRegion(Window& window, const QRegion& region)
    {
        QPainter painter(&image_);
        surface_.paint(painter, &window, region);
        painter.end();
        benchmark::DoNotOptimize(image_.constBits());
    }

    QSize size_;
    HostSurface surface_;
    QImage image_;
};

CardStackView* findCardStack(View& view)
{
    if (auto* stack = dynamic_cast<CardStackView*>(&view)) return stack;
    for (const auto& child : view.subviews()) {
        if (CardStackView* stack = findCardStack(*child)) return stack;
    }
    return nullptr;
}

void BM_EmptyFrame(benchmark::State& state)
{
    auto window = std::make_shared<Window>();
    window->setFrame(BenchmarkApplication::window().bounds());
    window->setBackgroundColor(Color::black());
    FrameTarget target(*window, static_cast<double>(state.range(0)));
    FrameTimer timer(state);
    for (auto _ : state) timer.time([&] { target.paintWhole(*window); });
}

void BM_HomeFrame(benchmark::State& state)
{
    if (!BenchmarkApplication::showHome()) {
        state.SkipWithError("the home did not show");
        return;
    }
    Window& window = BenchmarkApplication::window();
    FrameTarget target(window, static_cast<double>(state.range(0)));
    FrameTimer timer(state);
    // The home stands still: its frame is a whole repaint, as after an expose.
    for (auto _ : state) timer.time([&] { target.paintWhole(window); });
}

// A finger drags the top card to and fro, one move per frame.
void BM_DragFrame(benchmark::State& state)
{
    if (!BenchmarkApplication::showGame()) {
        state.SkipWithError("the game did not show");
        return;
    }
    Window& window = BenchmarkApplication::window();
    FrameTarget target(window, static_cast<double>(state.range(0)));
    FrameTimer timer(state);
    const Rect bounds = window.bounds();
    const Point start{bounds.midX(), bounds.midY()};
    constexpr std::uint64_t kFinger = 77;
    auto send = [&](TouchPhase phase, Point at) {
        window.sendTouch({kFinger, phase, at, MainQueue::main().clock().monotonicMilliseconds()});
    };
    send(TouchPhase::Began, start);
    BenchmarkApplication::advance(kFrameInterval);
    target.paintWhole(window);
    int frame = 0;
    // The most that rasterized layers held at once.
    std::size_t layerBytes = 0;
    for (auto _ : state) {
        ++frame;
        const double offset = 120 * std::sin(frame * 0.05);
        send(TouchPhase::Moved, {start.x + offset, start.y + offset / 6});
        BenchmarkApplication::advance(kFrameInterval);
        timer.time([&] { target.paint(window); });
        layerBytes = std::max(layerBytes, QtRasterizedLayer::bytesHeld());
    }
    send(TouchPhase::Ended, start);
    BenchmarkApplication::advance(1000);
    state.counters["layers_peak_MiB"] = static_cast<double>(layerBytes) / (1 << 20);
}

// The top card thrown off by a swipe, frame by frame; the next swipe follows when the
// animation ends, and a new game starts when the deck runs out.
void BM_FlyOffFrame(benchmark::State& state)
{
    if (!BenchmarkApplication::showGame()) {
        state.SkipWithError("the game did not show");
        return;
    }
    auto& session = BenchmarkApplication::session();
    FrameTarget target(BenchmarkApplication::window(), static_cast<double>(state.range(0)));
    target.paintWhole(BenchmarkApplication::window());
    FrameTimer timer(state);
    // The card in flight: the next swipe follows when it no longer moves (other animations
    // of the screen, a banner's, may run all the while).
    std::weak_ptr<View> flying;
    std::size_t layerBytes = 0;
    for (auto _ : state) {
        const auto thrown = flying.lock();
        if (!thrown || !Animation::isAnimating(*thrown)) {
            // A swipe that throws no card (the screen holds the cards while it waits for an
            // interstitial) is tried again a little later, and after a few tries in a new game.
            int attempts = 0;
            while (true) {
                if (BenchmarkApplication::topScreen() != "CardViewController" ||
                    !session.find(ViewQuery::byText("Out of cards?"))["views"].empty() || attempts > 3) {
                    if (!BenchmarkApplication::showHome() || !BenchmarkApplication::showGame()) break;
                    attempts = 0;
                    continue;
                }
                if (BenchmarkApplication::closePresented()) {
                    // What does not close that way goes with the game.
                    ++attempts;
                    continue;
                }
                CardStackView* stack = findCardStack(BenchmarkApplication::window());
                flying = stack && stack->topCardView() ? stack->topCardView()->weak_from_this() : std::weak_ptr<View>();
                session.swipe(SwipeDirection::Left);
                const auto card = flying.lock();
                if (card && Animation::isAnimating(*card)) break;
                ++attempts;
                BenchmarkApplication::advance(600);
            }
        }
        if (BenchmarkApplication::lostAScreen()) {
            state.SkipWithError("the game did not show again");
            break;
        }
        BenchmarkApplication::advance(kFrameInterval);
        timer.time([&] { target.paint(BenchmarkApplication::window()); });
        layerBytes = std::max(layerBytes, QtRasterizedLayer::bytesHeld());
    }
    BenchmarkApplication::advance(1000);
    state.counters["layers_peak_MiB"] = static_cast<double>(layerBytes) / (1 << 20);
}

constexpr int kFrames = 600;

}  // namespace

BENCHMARK(BM_EmptyFrame)->DenseRange(1, 3)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeFrame)->DenseRange(1, 3)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame)->DenseRange(1, 3)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlyOffFrame)->DenseRange(1, 3)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
