#include <gtest/gtest.h>

#include "Platform/Foundation/RecordingServices.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Backends/Speech/EspeakEngine.h"
#include "Platform/Backends/Speech/EspeakSpeechSynthesizer.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Speech/DeferredSpeechSynthesizer.h"
#include "Support/RecordingAudioOutput.h"

using platform::SpeechBoundary;
using platform::SpeechEnd;
using platform::SpeechReport;
using platform::SpeechUtterance;

namespace {

std::string longText()
{
    std::string text;
    for (int i = 0; i < 400; ++i) text += "The quick brown fox jumps over the lazy dog. ";
    return text;
}

class EspeakSpeechSynthesizerTests : public testing::Test {
protected:
    void SetUp() override
    {
        platform::MainQueue::install(queue);
        synthesizer->onUtteranceEnd = [this](const SpeechReport& report) { reports.push_back(report); };
    }
    void TearDown() override
    {
        synthesizer.reset();
        platform::MainQueue::install(nullptr);
    }

    bool runUntil(const std::function<bool()>& condition)
    {
        return queue->runUntil(condition, std::chrono::seconds(20));
    }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    std::shared_ptr<RecordingAudioOutput> output = std::make_shared<RecordingAudioOutput>();
    std::shared_ptr<platform::EspeakSpeechSynthesizer> synthesizer =
        std::make_shared<platform::EspeakSpeechSynthesizer>(output);
    std::vector<SpeechReport> reports;
};

TEST_F(EspeakSpeechSynthesizerTests, SpeaksUntilTheOutputHasPlayedTheWholeUtterance)
{
    synthesizer->speak(SpeechUtterance{"hello there", "en-US", 0.5});
    EXPECT_TRUE(synthesizer->isSpeaking());
    EXPECT_EQ(output->sampleRate(), platform::EspeakEngine::shared().sampleRate());

    // The engine runs its jobs in order: once a later one has ended, so has this synthesis.
    bool laterJobEnded = false;
    platform::EspeakEngine::shared().synthesize(SpeechUtterance{"x", std::nullopt, 1.0}, nullptr,
                                                [&](bool, std::uint64_t) { laterJobEnded = true; });
    ASSERT_TRUE(runUntil([&] { return laterJobEnded; }));
    EXPECT_TRUE(synthesizer->isSpeaking());
    EXPECT_TRUE(reports.empty());
    ASSERT_GT(output->queuedSamples(), 0u);

    output->play();
    EXPECT_FALSE(synthesizer->isSpeaking());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].end, SpeechEnd::Finished);
    EXPECT_EQ(reports[0].utterance.text, "hello there");
    EXPECT_EQ(reports[0].synthesisedSamples, output->playedSamples());
}

TEST_F(EspeakSpeechSynthesizerTests, ImmediateStopCutsTheSoundAndAbortsTheSynthesis)
{
    synthesizer->speak(SpeechUtterance{longText(), "en-US", 0.5});
    ASSERT_TRUE(runUntil([&] { return output->writes() > 0; }));

    EXPECT_TRUE(synthesizer->stopSpeaking(SpeechBoundary::Immediate));
    EXPECT_FALSE(synthesizer->isSpeaking());
    EXPECT_EQ(output->stops(), 1);
    EXPECT_EQ(output->queuedSamples(), 0u);
    const int writesAtStop = output->writes();

    ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0].end, SpeechEnd::Cancelled);
    EXPECT_EQ(output->writes(), writesAtStop) << "audio of a stopped utterance reached the output";
    const auto rate = static_cast<std::uint64_t>(output->sampleRate());
    EXPECT_LT(reports[0].synthesisedSamples, 600 * rate) << "synthesis ran on after the stop";

    EXPECT_FALSE(synthesizer->stopSpeaking(SpeechBoundary::Immediate));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(EspeakSpeechSynthesizerTests, WordStopPlaysOnToTheStartOfTheNextWord)
{
    synthesizer->speak(SpeechUtterance{longText(), "en-US", 0.5});
    const auto rate = static_cast<std::uint64_t>(platform::EspeakEngine::shared().sampleRate());
    ASSERT_TRUE(runUntil([&] { return output->queuedSamples() > 2 * rate; }));
    output->play(rate);  // one second in: in the middle of a word or two

    EXPECT_TRUE(synthesizer->stopSpeaking(SpeechBoundary::Word));
    EXPECT_TRUE(synthesizer->isSpeaking());
    EXPECT_EQ(output->stops(), 0);
    EXPECT_GT(output->limit(), rate);
    EXPECT_LT(output->limit(), rate + rate);  // no word of this text lasts a second
    EXPECT_EQ(output->queuedSamples(), output->limit() - rate);

    output->play();
    ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
    EXPECT_FALSE(synthesizer->isSpeaking());
    EXPECT_EQ(reports[0].end, SpeechEnd::Cancelled);
}

TEST_F(EspeakSpeechSynthesizerTests, TheRealSynthesizerSpeaksToTheEndWithOrWithoutAnAudioDevice)
{
    ASSERT_FALSE(platform::RecordingServices::shared().isRecording());
    const auto real = platform::SpeechSynthesizer::make();
    ASSERT_NE(std::dynamic_pointer_cast<platform::DeferredSpeechSynthesizer>(real), nullptr);
    real->onUtteranceEnd = [this](const SpeechReport& report) { reports.push_back(report); };

    real->speak(SpeechUtterance{"hello", "en-US", 0.5});
    ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0].end, SpeechEnd::Finished);
    EXPECT_GT(reports[0].synthesisedSamples, 0u);
    EXPECT_FALSE(real->isSpeaking());
}

}  // namespace
