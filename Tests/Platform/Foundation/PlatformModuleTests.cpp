#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Ads/AdHttpClient.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PlatformModule.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Networking/HttpBackend.h"
#include "Platform/Speech/DeferredSpeechSynthesizer.h"
#include "Platform/Speech/SpeechBackend.h"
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

// Without the network module a request fails with a reason instead of being sent.
class MissingNetworkModule : public testing::Test {
protected:
    void SetUp() override
    {
        provided_ = PlatformModule::backend(platform::HttpBackend::kModuleName, "");
        PlatformModule::provide(platform::HttpBackend::kModuleName, nullptr);
        platform::MainQueue::install(queue);
    }
    void TearDown() override
    {
        PlatformModule::provide(platform::HttpBackend::kModuleName, provided_);
        platform::MainQueue::install(nullptr);
    }

    TemporaryDirectory empty;
    EnvironmentScope folder{PlatformModule::kFolderVariable, empty.path().c_str()};
    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    void* provided_ = nullptr;
};

TEST_F(MissingNetworkModule, ARequestFailsAsANetworkErrorAfterOneConsoleLine)
{
    platform::ConsoleCapture console;
    platform::AdHttpClient client;
    std::vector<platform::AdHttpResponse> answers;
    for (int request = 0; request < 2; ++request) {
        client.get("http://127.0.0.1:9/ad.xml", 1024, 1000,
                   [&](platform::AdHttpResponse response) { answers.push_back(std::move(response)); });
    }
    EXPECT_TRUE(answers.empty()) << "answered later, on the queue";
    queue->advance(0);
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers) {
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.error.is(platform::AdErrorCode::NetworkError));
        EXPECT_EQ(answer.error.localizedDescription, platform::HttpBackend::kUnavailable);
    }
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(console.lines()[0].starts_with("Module network: libzarvish-network.so is not in "))
        << console.lines()[0];
    EXPECT_TRUE(console.lines()[0].ends_with("; nothing goes over the network"));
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
