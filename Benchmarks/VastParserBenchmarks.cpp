#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Ads/VastParser.h"

namespace {

// ` a0="" a1="" …`: `count` distinct attributes.
std::string attributes(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index) text += " a" + std::to_string(index) + "=\"\"";
    return text;
}

// A hostile answer: one Ad tag of 250 KiB, 26,000 attributes. It is refused once
// the unfinished tag passes its limit, before anything compares its attributes.
void BM_VastParseManyAttributeTag(benchmark::State& state)
{
    const std::string document = "<VAST version=\"4.0\"><Ad" + attributes(26'000) + "><InLine/></Ad></VAST>";
    for (auto _ : state) {
        auto parsed = platform::VastParser::parse(document);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_VastParseManyAttributeTag)->Unit(benchmark::kMicrosecond);

// The most an answer may ask of the reader: about 250 KiB of elements that each carry as
// many attributes as are allowed. It is read whole.
void BM_VastParseAttributesAtTheLimit(benchmark::State& state)
{
    const std::string element = "<Extension" + attributes(platform::VastParser::kMaximumAttributes) + "/>\n";
    std::string extensions;
    while (extensions.size() < 250 * 1024) extensions += element;
    const std::string document =
        "<VAST version=\"4.0\"><Ad><InLine><Extensions>\n" + extensions + "</Extensions></InLine></Ad></VAST>";
    if (!std::holds_alternative<platform::VastDocument>(platform::VastParser::parse(document))) {
        state.SkipWithError("the document at the limits was refused");
        return;
    }
    for (auto _ : state) {
        auto parsed = platform::VastParser::parse(document);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_VastParseAttributesAtTheLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
