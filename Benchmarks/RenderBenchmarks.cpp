/*
 * Times drawing a full phone screen of cards into an off-screen image, once with unchanged content
 * and once with new titles before every frame. makeScreen builds and lays out the window outside
 * the timed loop. Each iteration then opens a painter on the same image, scales it from points to
 * pixels and hands it to Renderer::renderWindow through a QtGraphicsContext. The image is not
 * cleared between frames, so each frame is painted over the previous one.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

using namespace platform;

namespace {

constexpr double kPixelRatio = 3;
// Two columns of 20 rows: the last row starts at 19 × 42 + 4 = 802 and ends at 840, inside the
// 852-point window.
constexpr int kCells = 40;

// Writes a small SVG to the temporary folder, replacing the one from an earlier call, and loads it
// back as a file.
Image benchmarkIcon()
{
    const auto path = std::filesystem::temp_directory_path() / "zarvish-benchmark-icon.svg";
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and the file closed before it is loaded below.
    std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                        << R"(<circle cx="12" cy="12" r="10" fill="#FFB000"/>)"
                        << R"(<path d="M7 12l3 3 7-7" stroke="#FFFFFF" stroke-width="2" fill="none"/></svg>)";
    return Image::fromFile(path);
}

// A phone screen of cards: each a rounded, clipped view with a gradient, a title, a
// one-line subtitle (truncated), an icon, a button and a translucent badge: 7 views per card.
std::shared_ptr<Window> makeScreen()
{
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 393, 852});
    window->setBackgroundColor(Color::hex(0x101014));
    const Image icon = benchmarkIcon();
    for (int index = 0; index < kCells; ++index) {
        // The column comes from the remainder and the row from integer division: index 5 lands at
        // x = 200, y = 2 × 42 + 4 = 88.
        const double x = (index % 2) * 196.0 + 4;
        const double y = (index / 2) * 42.0 + 4;
        auto card = std::make_shared<View>();
        card->setFrame({x, y, 188, 38});
        card->setCornerRadius(10);
        card->setClipsToBounds(true);
        card->setBorderWidth(1);
        card->setBorderColor(Color::hex(0xFFFFFF, 0.2));
        GradientLayer gradient;
        gradient.colors = {Color::hex(0x6A3DE8), Color::hex(0x2B1A66)};
        card->insertGradientLayer(gradient);

        auto title = std::make_shared<Label>("Card " + std::to_string(index + 1));
        title->setFont(Font::system(14, FontWeight::Bold));
        title->setTextColor(Color::white());
        title->setFrame({8, 2, 100, 18});
        auto subtitle = std::make_shared<Label>("A longer description that wraps onto a second line");
        subtitle->setNumberOfLines(1);
        subtitle->setFont(Font::system(11));
        subtitle->setTextColor(Color::hex(0xDDDDFF));
        subtitle->setFrame({8, 20, 100, 16});
        auto image = std::make_shared<ImageView>(icon);
        image->setContentMode(ContentMode::ScaleAspectFit);
        image->setFrame({108, 7, 24, 24});
        auto button = std::make_shared<Button>();
        button->setTitle("Play");
        button->setTitleFont(Font::system(12, FontWeight::Semibold));
        button->setBackgroundColor(Color::hex(0xFFB000));
        button->setCornerRadius(10);
        button->setFrame({136, 9, 44, 20});
        // Overlaps the button by 20 × 5 points (x 160 to 180, y 9 to 14) and reaches into the
        // card's rounded corner, so it exercises blending and clipping together.
        auto badge = std::make_shared<View>();
        badge->setFrame({160, 0, 28, 14});
        badge->setAlpha(0.6);
        badge->setBackgroundColor(Color::black());
        badge->setCornerRadius(7);
        badge->addSubview(std::make_shared<ImageView>(icon));
        badge->subviews().front()->setFrame({8, 1, 12, 12});

        // The title has to stay first: BM_RenderFullFrameWithNewTexts finds it as the card's front
        // subview and casts it to Label.
        for (const auto& child : std::initializer_list<std::shared_ptr<View>>{title, subtitle, image, button, badge}) {
            card->addSubview(child);
        }
        window->addSubview(card);
    }
    // Lays the tree out here so that this first pass is not timed.
    window->layoutIfNeeded();
    return window;
}

// Counts the view itself and all its descendants recursively, so the window is part of the
// reported number.
std::size_t countViews(const View& view)
{
    std::size_t count = 1;
    for (const auto& child : view.subviews()) count += countViews(*child);
    return count;
}

// Draws the same unchanged tree in every iteration, which makes it the baseline for the variant
// with new texts.
void BM_RenderFullFrame(benchmark::State& state)
{
    auto window = makeScreen();
    // 1179 × 2556 pixels, matching the painter scale of 3 used in the loop.
    QImage target(static_cast<int>(393 * kPixelRatio), static_cast<int>(852 * kPixelRatio),
                  QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.scale(kPixelRatio, kPixelRatio);
        QtGraphicsContext context(painter);
        Renderer::renderWindow(*window, context);
        // Painting is finished before the pixels are handed to DoNotOptimize, which keeps the
        // drawing from being discarded as unused.
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["views"] = static_cast<double>(countViews(*window));
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMillisecond);

// The same frame when every label's text changed since the last one: text layout included.
void BM_RenderFullFrameWithNewTexts(benchmark::State& state)
{
    auto window = makeScreen();
    QImage target(static_cast<int>(393 * kPixelRatio), static_cast<int>(852 * kPixelRatio),
                  QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // Only the 40 titles change, and all get the same string; the subtitles and button titles
        // keep theirs. Setting the texts is part of the timed work. In the first frame the first
        // card receives "Card 1", which it already shows.
        for (const auto& card : window->subviews()) {
            auto* title = dynamic_cast<Label*>(card->subviews().front().get());
            title->setText("Card " + std::to_string(frame));
        }
        QPainter painter(&target);
        painter.scale(kPixelRatio, kPixelRatio);
        QtGraphicsContext context(painter);
        Renderer::renderWindow(*window, context);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RenderFullFrameWithNewTexts)->Unit(benchmark::kMillisecond);

}  // namespace
