#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QPainter>

#include "BenchmarkApplication.h"
#include "Platform/Ads/HouseAdSource.h"
#include "Platform/Ads/InterstitialAd.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Ads/VastParser.h"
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
// creative's SVG, and the answer on the next turn of the main queue. It runs on the
// launched application's own queue, which the benchmarks after it still use.
void BM_HouseAdLoad(benchmark::State& state)
{
    platform::HouseAdSource source;
    for (auto _ : state) {
        std::optional<platform::AdLoadResult> result;
        source.load({platform::AdFormat::Interstitial, "house-interstitial", true},
                    [&](platform::AdLoadResult answer) { result = std::move(answer); });
        BenchmarkApplication::advance(0);
        if (!result || !std::holds_alternative<platform::AdCreative>(*result)) {
            state.SkipWithError("the house load did not answer in one turn");
            break;
        }
    }
}
BENCHMARK(BM_HouseAdLoad)->Unit(benchmark::kMicrosecond);

// One frame of the window while an interstitial is on screen over the home: what
// presenting an ad adds to the frame budget of the screens under it (compare
// BM_HomeFrame). The ad is dismissed afterwards, so the application is left at the home.
void BM_RenderInterstitialFrame(benchmark::State& state)
{
    if (!BenchmarkApplication::showHome()) {
        state.SkipWithError("the home did not show");
        return;
    }
    constexpr double kPixelRatio = 3;
    platform::Window& window = BenchmarkApplication::window();
    platform::ViewController* home = platform::rootViewController(window);
    std::shared_ptr<platform::InterstitialAd> ad;
    platform::InterstitialAd::load("house-interstitial", {}, [&](auto loaded, auto) { ad = std::move(loaded); });
    BenchmarkApplication::advance(0);
    if (!ad || !home) {
        state.SkipWithError("no house interstitial");
        return;
    }
    ad->present(home);
    BenchmarkApplication::advance(1000);
    window.layoutIfNeeded();
    const platform::Size size = window.frame().size;
    QImage target(static_cast<int>(size.width * kPixelRatio), static_cast<int>(size.height * kPixelRatio),
                  QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.scale(kPixelRatio, kPixelRatio);
        platform::QtGraphicsContext context(painter);
        platform::Renderer::renderWindow(window, context);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    if (platform::ViewController* shown = home->presentedViewController()) shown->dismiss(platform::Animated::No);
    BenchmarkApplication::advance(1000);
}
BENCHMARK(BM_RenderInterstitialFrame)->Unit(benchmark::kMillisecond);

}  // namespace
