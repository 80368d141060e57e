#include <gtest/gtest.h>

#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Speech/RecordingSpeechSynthesizer.h"
#include "Services/SpeechManager.h"
#include "Services/TextToSpeechServiceImpl.h"
#include "Support/FakeAudioSession.h"
#include "Support/FreshSharedInstances.h"

using platform::RecordingSpeechSynthesizer;
using platform::SpeechBoundary;
using platform::SpeechEnd;
using platform::SpeechReport;

namespace {

class TextToSpeechServiceTests : public testing::Test {
protected:
    // The order matters: the session is replaced and recording switched on before service() is
    // first called, because the service gets its synthesizer when it is created. With recording
    // switched on later, the cast below would give null and the assertion would end the test.
    void SetUp() override
    {
        platform::MainQueue::install(queue);
        platform::SharedInstances::resetForTesting();
        platform::SharedInstances::replaceForTesting<platform::AudioSession>(session);
        platform::RecordingServices::shared().setRecording(true);
        recording = std::dynamic_pointer_cast<RecordingSpeechSynthesizer>(service().synthesizer);
        ASSERT_NE(recording, nullptr);
        recording->onUtteranceEnd = [this](const SpeechReport& report) { reports.push_back(report); };
    }
    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        platform::MainQueue::install(nullptr);
    }

    // The process's service, as the screens reach it.
    static TextToSpeechServiceImpl& service()
    {
        // The cast is to a reference, so a different implementation behind the interface would
        // throw here and not yield a null pointer.
        return dynamic_cast<TextToSpeechServiceImpl&>(TextToSpeechService::shared());
    }

    // Accepts more reports than asked for, so tests that care about the exact order look at the
    // entries themselves. The limit is generous because real samples are synthesised.
    bool runUntilReports(std::size_t count)
    {
        return queue->runUntil([&] { return reports.size() >= count; }, std::chrono::seconds(20));
    }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    std::shared_ptr<FakeAudioSession> session = std::make_shared<FakeAudioSession>();
    std::shared_ptr<RecordingSpeechSynthesizer> recording;
    std::vector<SpeechReport> reports;
    platform::ConsoleCapture console;
};

// 200 sentences of 54 characters after the opening word make about 10,800 characters, long enough
// to be still in progress when a test interrupts it.
const std::string kLongCard = [] {
    std::string text = "Zarvish ";
    for (int i = 0; i < 200; ++i) text += "never finishes a story without adding one more twist. ";
    return text;
}();

TEST_F(TextToSpeechServiceTests, SpeaksTheTextAsPassedInTheUsVoiceAtHalfTheMaximumRate)
{
    service().speak("  Zarvish has never lost at cards\n");

    // The text reaches the synthesizer with its leading spaces and final newline: being tested for
    // blankness does not mean being trimmed.
    EXPECT_EQ(recording->spoken(), std::vector<std::string>{"  Zarvish has never lost at cards\n"});
    // Even the first speak() asks for a stop, with nothing to interrupt.
    EXPECT_EQ(recording->stops(), std::vector<SpeechBoundary>{SpeechBoundary::Immediate});
    EXPECT_EQ(session->calls, (std::vector<std::string>{"category playback", "active"}));
    const auto& utterance = recording->utterances().at(0);
    EXPECT_EQ(utterance.voiceLanguage, std::optional<std::string>("en-US"));
    EXPECT_DOUBLE_EQ(utterance.rate, platform::SpeechUtterance::kMaximumSpeechRate * 0.5);

    ASSERT_TRUE(runUntilReports(1));
    EXPECT_EQ(reports[0].end, SpeechEnd::Finished);
    EXPECT_GT(reports[0].synthesisedSamples, 0u);
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(TextToSpeechServiceTests, BlankTextIsIgnoredAndDoesNotInterrupt)
{
    service().speak(kLongCard);
    ASSERT_TRUE(recording->isSpeaking());
    const auto callsBefore = session->calls;

    // The last text holds a no-break space, line and paragraph separators and an ideographic
    // space, so the check for blankness has to know Unicode white space and not just the ASCII
    // kind.
    for (const std::string blank : {"", "   ", "\n\t \r\n", "\u00A0\u2028 \u3000\u2029"}) {
        service().speak(blank);
    }

    EXPECT_TRUE(recording->isSpeaking());
    EXPECT_EQ(recording->spoken(), std::vector<std::string>{kLongCard});
    // The one stop belongs to the long card. A second would mean that blank text was noticed only
    // after speech had been cut.
    EXPECT_EQ(recording->stops().size(), 1u);
    EXPECT_EQ(session->calls, callsBefore);
    EXPECT_TRUE(reports.empty());
}

TEST_F(TextToSpeechServiceTests, ASecondSpeakCutsTheFirstAtOnce)
{
    service().speak(kLongCard);
    service().speak("Tessarin, who here sings in the shower?");

    // One stop for each speak(): the first found silence, the second cut the long card.
    EXPECT_EQ(recording->stops(), (std::vector<SpeechBoundary>{SpeechBoundary::Immediate, SpeechBoundary::Immediate}));
    ASSERT_TRUE(runUntilReports(2));
    // The cut utterance reports before the new one, so a listener sees the end of the old text
    // first.
    EXPECT_EQ(reports[0].utterance.text, kLongCard);
    EXPECT_EQ(reports[0].end, SpeechEnd::Cancelled);
    EXPECT_EQ(reports[1].utterance.text, "Tessarin, who here sings in the shower?");
    EXPECT_EQ(reports[1].end, SpeechEnd::Finished);
}

TEST_F(TextToSpeechServiceTests, StopCutsSpeechAtTheImmediateBoundary)
{
    service().speak(kLongCard);
    service().stopSpeaking();

    EXPECT_FALSE(recording->isSpeaking());
    // The last entry is the one from stopSpeaking(); the entry before it was made by speak().
    EXPECT_EQ(recording->stops().back(), SpeechBoundary::Immediate);
    ASSERT_TRUE(runUntilReports(1));
    EXPECT_EQ(reports[0].end, SpeechEnd::Cancelled);
}

TEST_F(TextToSpeechServiceTests, AnAudioSessionFailureIsPrintedAndSpeechGoesOn)
{
    struct Case {
        bool categoryFails;
        std::vector<std::string> calls;
    };
    // The calls show where the preparation stops: if the category fails, activation is not
    // attempted, and if activation fails, both calls were made. The printed line is the same for
    // the two.
    for (const auto& [categoryFails, calls] :
         {Case{true, {"category playback"}}, Case{false, {"category playback", "active"}}}) {
        SCOPED_TRACE(categoryFails ? "category fails" : "activation fails");
        // The fixture serves both rounds, so the calls, errors, reports and console lines of the
        // first are cleared before the second sets its own error.
        session->calls.clear();
        session->categoryError.reset();
        session->activateError.reset();
        (categoryFails ? session->categoryError : session->activateError) = "no audio output device";
        reports.clear();
        console.take();

        service().speak("hello");

        EXPECT_EQ(console.take(), std::vector<std::string>{"Failed to activate audio session: no audio output device"});
        EXPECT_EQ(session->calls, calls);
        EXPECT_EQ(recording->spoken().back(), "hello");
        // The utterance runs to its end and produces samples, so a failed session costs a printed
        // line and not the speech.
        ASSERT_TRUE(runUntilReports(1));
        EXPECT_EQ(reports[0].end, SpeechEnd::Finished);
        EXPECT_GT(reports[0].synthesisedSamples, 0u);
    }
}

// Stands outside the fixture because that one creates the speech service in SetUp, whereas here
// the manager is to be the first to ask for a synthesizer.
TEST(SpeechManagerTests, HoldsItsOwnSynthesizerAndSpeaksNothing)
{
    FreshSharedInstances fresh;
    platform::RecordingServices::shared().setRecording(true);
    const auto recording =
        std::dynamic_pointer_cast<RecordingSpeechSynthesizer>(SpeechManager::shared().speechSynthesizer);
    ASSERT_NE(recording, nullptr);
    // Two separate objects, so what is spoken or stopped through one does not show up in the
    // other's record.
    EXPECT_NE(SpeechManager::shared().speechSynthesizer,
              dynamic_cast<TextToSpeechServiceImpl&>(TextToSpeechService::shared()).synthesizer);
    EXPECT_FALSE(recording->isSpeaking());
    EXPECT_TRUE(recording->spoken().empty());
}

}  // namespace
