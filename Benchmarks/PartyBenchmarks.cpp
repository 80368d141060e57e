#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchmarkApplication.h"
#include "Platform/Automation/AutomationSession.h"
#include "Platform/Automation/ViewQuery.h"

using namespace platform;

namespace {

constexpr int kSwipes = 200;
constexpr auto kFrameWait = std::chrono::seconds(2);

bool onScreen(const char* identifier)
{
    return !BenchmarkApplication::session().find(ViewQuery::byId(identifier))["views"].empty();
}

// The time from a swipe on the big screen (the Right key, the same step as a touch) to
// the state frame reaching a phone's WebSocket on 127.0.0.1: the frame leaving the game's
// socket, plus the loopback. Median and 99th percentile over kSwipes swipes of one game;
// between two swipes the game settles, and an interstitial or the rating popup that came
// is closed.
void BM_PartySwipeToStateFrame(benchmark::State& state)
{
    auto& session = BenchmarkApplication::session();
    if (!BenchmarkApplication::showGame()) {
        state.SkipWithError("no game");
        return;
    }
    const auto party = session.perform({{"cmd", "party"}, {"state", "on"}});
    if (!party.value("ok", false) || !party["url"].is_string()) {
        state.SkipWithError("phones cannot join");
        return;
    }
    const QUrl page(QString::fromStdString(party["url"].get<std::string>()));
    QWebSocket phone(page.scheme() + "://" + page.authority());
    int frames = 0;
    QObject::connect(&phone, &QWebSocket::textMessageReceived, [&](const QString&) { ++frames; });
    QUrl live = page;
    live.setScheme("ws");
    live.setPath(page.path() + "live");
    phone.open(live);
    const auto waitUntil = [](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
        while (!condition() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
        return condition();
    };
    if (!waitUntil([&] { return frames > 0; })) {
        state.SkipWithError("the phone did not join");
        return;
    }

    std::vector<double> samples;
    for (auto _ : state) {
        for (int swipe = 0; swipe < kSwipes; ++swipe) {
            BenchmarkApplication::advance(2500);
            for (const char* closer : {"adCloseButton", "nothanksButton"}) {
                if (!onScreen(closer)) continue;
                (void)session.tap(ViewQuery::byId(closer));
                BenchmarkApplication::advance(1000);
            }
            const int before = frames;
            const auto began = std::chrono::steady_clock::now();
            const auto answer = session.key({Key::Right, KeyModifiers::None});
            if (!answer.value("handled", false)) continue;
            if (!waitUntil([&] { return frames > before; })) continue;
            samples.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        }
        state.SetIterationTime(0);
    }
    session.perform({{"cmd", "party"}, {"state", "off"}});
    if (samples.empty()) {
        state.SkipWithError("no swipe reached the phone");
        return;
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double p) { return samples[static_cast<std::size_t>(p * (samples.size() - 1))]; };
    state.counters["swipes"] = static_cast<double>(samples.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}

}  // namespace

BENCHMARK(BM_PartySwipeToStateFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
