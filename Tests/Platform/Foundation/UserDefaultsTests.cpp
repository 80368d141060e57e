#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Support/TemporaryDirectory.h"

using platform::UserDefaults;

TEST(UserDefaultsTests, ValuesSurviveReopeningAndMissingKeysAnswerNothing)
{
    TemporaryDirectory folder;
    const auto file = folder / "UserDefaults.json";
    {
        UserDefaults store(file);
        EXPECT_EQ(store.string("isFirstLaunch"), std::nullopt);
        store.set("false", "isFirstLaunch");
        store.set("{\"interstitialLastTime\":0}", "adsConfig");
        store.set("", "empty");
        store.removeObject("adsConfig");
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.string("isFirstLaunch"), "false");
    EXPECT_EQ(reopened.string("empty"), "");
    EXPECT_EQ(reopened.string("adsConfig"), std::nullopt);
}

TEST(UserDefaultsTests, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    for (const std::string corrupt : {"{\"isFirstLaunch\": \"fal", "[1, 2]", "{\"isSpeak\": true}", "\xff\xfe"}) {
        TemporaryDirectory folder;
        const auto file = folder.write("UserDefaults.json", corrupt);
        platform::ConsoleCapture console;

        UserDefaults store(file);

        EXPECT_TRUE(store.values().empty()) << corrupt;
        ASSERT_EQ(console.lines().size(), 1u) << corrupt;
        const std::string& line = console.lines().front();
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path() != file) aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(line.find(aside.front().string()), std::string::npos) << line;
        EXPECT_EQ(platform::readFile(aside.front()), corrupt) << "the unreadable content is kept";

        store.set("true", "isSpeak");
        EXPECT_EQ(UserDefaults(file).string("isSpeak"), "true");
    }
}

// A child process writes key_0, key_1, ... one write at a time and is killed at some
// moment; the store file must always parse and hold exactly the first k writes.
TEST(UserDefaultsTests, KillingTheWriterLeavesTheOldOrTheNewContent)
{
    for (const int writesBeforeKill : {1, 7, 40, 150}) {
        TemporaryDirectory folder;
        const auto file = folder / "UserDefaults.json";
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            UserDefaults store(file);
            for (int index = 0;; ++index) {
                store.set(std::string(200, 'x') + std::to_string(index), "key_" + std::to_string(index));
                const char done = 1;
                if (::write(progress[1], &done, 1) != 1) ::_exit(1);
            }
        }
        ::close(progress[1]);
        char done;
        for (int seen = 0; seen < writesBeforeKill && ::read(progress[0], &done, 1) == 1; ++seen) {
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(progress[0]);

        const auto text = platform::readFile(file);
        ASSERT_TRUE(text.has_value());
        const auto json = platform::parseJson(*text);
        ASSERT_TRUE(json.has_value()) << "torn file after " << writesBeforeKill << " writes";
        const auto count = static_cast<int>(json->size());
        EXPECT_GE(count, writesBeforeKill);
        for (int index = 0; index < count; ++index) {
            EXPECT_TRUE(json->contains("key_" + std::to_string(index))) << "not a prefix: key_" << index;
        }
    }
}
