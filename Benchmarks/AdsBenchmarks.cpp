#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "Platform/Ads/HouseAdSource.h"
#include "Platform/Ads/InterstitialAd.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Ads/VastParser.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Platform/UI/Screens/ViewController.h"

namespace {

// A VAST 4 InLine document of about `bytes` bytes: one ad with companions, trackers and
// an extension, padded with further companions as a busy ad server's answer would be.
std::string vastDocument(std::size_t bytes)
{
    std::string companions;
    for (int index = 0; companions.size() + 1200 < bytes; ++index) {
        const std::string id = std::to_string(index);
        companions += "<Companion id=\"c" + id +
                      "\" width=\"300\" height=\"250\">"
                      "<StaticResource creativeType=\"image/png\"><![CDATA[https://ads.example.com/img/" +
                      id +
                      ".png]]></StaticResource>"
                      "<CompanionClickThrough><![CDATA[https://store.example.com/app/" +
                      id +
                      "]]></CompanionClickThrough>"
                      "<CompanionClickTracking><![CDATA[https://ads.example.com/click?c=" +
                      id + "]]></CompanionClickTracking></Companion>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAST version=\"4.2\"><Ad id=\"1\"><InLine>"
           "<AdSystem>Bench</AdSystem><AdTitle>Quorvel Trivia Night</AdTitle>"
           "<Impression><![CDATA[https://ads.example.com/imp]]></Impression>"
           "<Error><![CDATA[https://ads.example.com/err?c=[ERRORCODE]]]></Error>"
           "<Creatives><Creative id=\"cr\"><CompanionAds>\n" +
           companions +
           "</CompanionAds></Creative></Creatives>"
           "<Extensions><Extension type=\"call_to_action\">Get it free</Extension></Extensions>"
           "</InLine></Ad></VAST>\n";
}

void BM_VastParse64KiB(benchmark::State& state)
{
    const std::string document = vastDocument(64 * 1024);
    for (auto _ : state) {
        auto parsed = platform::VastParser::parse(document);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_VastParse64KiB)->Unit(benchmark::kMicrosecond);

// A house-ads load as the game makes it: the catalogue entry, reading and decoding the
// creative's SVG, and the answer on the next turn of the main queue.
void BM_HouseAdLoad(benchmark::State& state)
{
    auto queue = std::make_shared<platform::VirtualMainQueue>();
    platform::MainQueue::install(queue);
    {
        platform::HouseAdSource source;
        for (auto _ : state) {
            std::optional<platform::AdLoadResult> result;
            source.load({platform::AdFormat::Interstitial, "house-interstitial", true},
                        [&](platform::AdLoadResult answer) { result = std::move(answer); });
            queue->runDueTasks();
            if (!result || !std::holds_alternative<platform::AdCreative>(*result)) {
                state.SkipWithError("the house load did not answer in one turn");
                break;
            }
        }
    }
    platform::MainQueue::install(nullptr);
}
BENCHMARK(BM_HouseAdLoad)->Unit(benchmark::kMicrosecond);

// One frame of the window while an interstitial is on screen: what presenting an ad adds
// to the frame budget of the screens under it (compare BM_RenderFullFrame).
void BM_RenderInterstitialFrame(benchmark::State& state)
{
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zarvish_benchmarks";
        static char* argv[] = {name, nullptr};
        static QGuiApplication application(argc, argv);
    }
    constexpr double kPixelRatio = 3;
    auto queue = std::make_shared<platform::VirtualMainQueue>();
    platform::MainQueue::install(queue);
    {
        auto window = std::make_shared<platform::Window>();
        window->setFrame({0, 0, 393, 852});
        auto screen = std::make_shared<platform::ViewController>();
        window->setRoot(screen);
        window->makeKeyAndVisible();
        std::shared_ptr<platform::InterstitialAd> ad;
        platform::InterstitialAd::load("house-interstitial", {}, [&](auto loaded, auto) { ad = std::move(loaded); });
        queue->runDueTasks();
        if (!ad) {
            state.SkipWithError("no house interstitial");
        } else {
            ad->present(screen.get());
            queue->advance(1000);
            window->layoutIfNeeded();
            QImage target(static_cast<int>(393 * kPixelRatio), static_cast<int>(852 * kPixelRatio),
                          QImage::Format_ARGB32_Premultiplied);
            for (auto _ : state) {
                QPainter painter(&target);
                painter.scale(kPixelRatio, kPixelRatio);
                platform::QtGraphicsContext context(painter);
                platform::Renderer::renderWindow(*window, context);
                painter.end();
                benchmark::DoNotOptimize(target.constBits());
            }
        }
        window->setRoot(nullptr);
        queue->advance(1000);
        platform::SharedInstances::resetForTesting();
    }
    platform::MainQueue::install(nullptr);
}
BENCHMARK(BM_RenderInterstitialFrame)->Unit(benchmark::kMillisecond);

}  // namespace
