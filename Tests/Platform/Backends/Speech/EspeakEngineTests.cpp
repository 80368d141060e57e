#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Backends/Speech/EspeakEngine.h"
#include "Platform/Foundation/VirtualMainQueue.h"

using platform::EspeakEngine;
using platform::SpeechUtterance;

namespace {

class EspeakEngineTests : public testing::Test {
protected:
    void SetUp() override { platform::MainQueue::install(queue); }
    void TearDown() override { platform::MainQueue::install(nullptr); }

    // Synthesises `text` to the end and answers its samples.
    std::vector<std::int16_t> synthesize(const std::string& text, double rate)
    {
        std::vector<std::int16_t> samples;
        bool ended = false;
        bool completed = false;
        EspeakEngine::shared().synthesize(
            SpeechUtterance{text, "en-US", rate},
            [&](EspeakEngine::Chunk chunk) {
                samples.insert(samples.end(), chunk.samples.begin(), chunk.samples.end());
            },
            [&](bool done, std::uint64_t) {
                ended = true;
                completed = done;
            });
        EXPECT_TRUE(queue->runUntil([&] { return ended; }, std::chrono::seconds(20)));
        EXPECT_TRUE(completed);
        return samples;
    }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
};

TEST_F(EspeakEngineTests, HelloIsAudibleSpeechOfAPlausibleLength)
{
    const int rate = EspeakEngine::shared().sampleRate();
    ASSERT_GT(rate, 0);
    const auto samples = synthesize("hello", SpeechUtterance::kDefaultSpeechRate);

    const double seconds = static_cast<double>(samples.size()) / rate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 2.0);
    double sumOfSquares = 0;
    int peak = 0;
    for (const auto sample : samples) {
        sumOfSquares += static_cast<double>(sample) * sample;
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    const double rms = std::sqrt(sumOfSquares / static_cast<double>(samples.size()));
    EXPECT_GT(peak, 4000);
    EXPECT_GT(rms, 300.0);
}

TEST_F(EspeakEngineTests, RateIsAFractionOfTheMaximumWithTheDefaultAtANormalPace)
{
    EXPECT_EQ(EspeakEngine::wordsPerMinute(0.0), 80);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(SpeechUtterance::kDefaultSpeechRate), 175);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(SpeechUtterance::kMaximumSpeechRate), 450);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(-1.0), 80);
    EXPECT_EQ(EspeakEngine::wordsPerMinute(3.0), 450);

    const std::string text = "Every card in the deck is read aloud at the chosen pace.";
    const auto slow = synthesize(text, 0.1);
    const auto fast = synthesize(text, 1.0);
    EXPECT_GT(slow.size(), fast.size() * 3);
}

}  // namespace
