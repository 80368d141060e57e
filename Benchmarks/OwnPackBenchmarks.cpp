#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <string>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Services/JsonManager.h"
#include "Services/OwnPackModel.h"
#include "Services/OwnPackStore.h"

// A player's pack of 10,000 cards against a bundled card file: the import (checking the
// text and storing it), and the read that each tile configuration and each deal makes.

namespace {

constexpr int kCards = 10'000;

std::string bigPackText()
{
    std::string text = "Ten thousand\nmode: zarvish\n";
    for (int card = 0; card < kCards; ++card) {
        text += "has a story number " + std::to_string(card) + " about the night the lights went out 🌙\n";
    }
    return text;
}

void BM_OwnPackImportTenThousandCards(benchmark::State& state)
{
    QTemporaryDir data;
    platform::AppPaths::setDataDirectory(data.path().toStdString());
    const std::string text = bigPackText();
    for (auto _ : state) {
        auto parsed = OwnPackModel::parse(text, "big.txt");
        if (!OwnPackStore::shared().save(std::get<OwnPackModel>(parsed))) state.SkipWithError("not stored");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_OwnPackImportTenThousandCards)->Unit(benchmark::kMillisecond);

// What a tile of the big pack and a deal from it read.
void BM_OwnPackLoadTenThousandCards(benchmark::State& state)
{
    QTemporaryDir data;
    platform::AppPaths::setDataDirectory(data.path().toStdString());
    OwnPackStore::shared().save(std::get<OwnPackModel>(OwnPackModel::parse(bigPackText(), "big.txt")));
    const std::string entry = OwnPackStore::entryFor("Ten thousand", GameMode::Zarvish);
    for (auto _ : state) {
        auto cards = JsonManager::shared().loadJson(entry);
        benchmark::DoNotOptimize(cards);
    }
}
BENCHMARK(BM_OwnPackLoadTenThousandCards)->Unit(benchmark::kMillisecond);

// The same read of a bundled card file, for comparison (per card it should cost alike).
void BM_BundledCardFileLoad(benchmark::State& state)
{
    platform::Bundle::reloadMain();
    for (auto _ : state) {
        auto cards = JsonManager::shared().loadJson("zarvish_party_1");
        benchmark::DoNotOptimize(cards);
    }
}
BENCHMARK(BM_BundledCardFileLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
