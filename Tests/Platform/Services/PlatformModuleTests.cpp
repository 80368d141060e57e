#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Services/DeferredSpeechSynthesizer.h"
#include "Platform/Services/PlatformModule.h"
#include "Platform/Services/SpeechBackend.h"
#include "Support/EnvironmentScope.h"
#include "Support/TemporaryDirectory.h"

using platform::PlatformModule;

namespace {

// The speech module as if it were not installed: modules are looked for in an empty
// folder, and the in-process backend the tests provide is put back afterwards.
class MissingSpeechModule : public testing::Test {
protected:
    void SetUp() override
    {
        provided_ = PlatformModule::backend(platform::SpeechBackend::kModuleName, "");
        PlatformModule::provide(platform::SpeechBackend::kModuleName, nullptr);
        platform::MainQueue::install(queue);
    }
    void TearDown() override
    {
        PlatformModule::provide(platform::SpeechBackend::kModuleName, provided_);
        platform::MainQueue::install(nullptr);
    }

    TemporaryDirectory empty;
    EnvironmentScope folder{PlatformModule::kFolderVariable, empty.path().c_str()};
    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    void* provided_ = nullptr;
};

TEST_F(MissingSpeechModule, SaysOnceWhatIsMissingAndTheSynthesizerEndsEachUtteranceUnspoken)
{
    platform::ConsoleCapture console;
    const auto synthesizer = std::make_shared<platform::DeferredSpeechSynthesizer>(
        [](platform::SpeechBackend& backend) { return backend.makeAudioOutput(); });
    EXPECT_TRUE(console.lines().empty()) << "nothing is loaded before it is asked for";

    std::vector<platform::SpeechReport> reports;
    synthesizer->onUtteranceEnd = [&](const platform::SpeechReport& report) { reports.push_back(report); };
    synthesizer->speak({"hello", "en-US", 0.5});
    EXPECT_FALSE(synthesizer->isAvailable());
    EXPECT_FALSE(synthesizer->isSpeaking());
    EXPECT_FALSE(synthesizer->stopSpeaking(platform::SpeechBoundary::Immediate));
    queue->advance(0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].end, platform::SpeechEnd::Cancelled);
    EXPECT_EQ(reports[0].synthesisedSamples, 0u);

    EXPECT_EQ(platform::SpeechBackend::shared(), nullptr);
    ASSERT_EQ(console.lines().size(), 1u);
    const std::string expected =
        "Module speech: libzarvish-speech.so is not in " + empty.path().string() + "; speech is off";
    EXPECT_EQ(console.lines()[0], expected);
}

TEST(PlatformModuleTests, SearchesTheExecutablesFolderAndThenTheInstalledLibraryFolders)
{
    const auto folders = PlatformModule::searchFolders();
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[1], (folders[0] / "../lib/games/zarvish_tests").lexically_normal());
    EXPECT_EQ(folders[2], (folders[0] / "../lib/zarvish_tests").lexically_normal());
    EXPECT_TRUE(std::filesystem::is_regular_file(folders[0] / PlatformModule::fileName("speech")))
        << "the build puts the modules beside the executables";
}

}  // namespace
