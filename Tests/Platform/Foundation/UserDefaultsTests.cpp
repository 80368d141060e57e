/*
 * Checks that the key-value store keeps its strings in a JSON file through reopening, damaged
 * files, foreign values and a writer killed at work. Most tests prepare a file in a temporary
 * folder, open a store on it, change it, and then look at the file or open a second store to see
 * what really reached the disk. The tests that may hang or must be killed do their work in a
 * forked child, and the parent judges by the exit status or by the file left behind. The last test
 * covers the removal of leftover temporary files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <set>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Support/FileContents.h"
#include "Support/TemporaryDirectory.h"

using platform::UserDefaults;

TEST(UserDefaultsTests, ValuesSurviveReopeningAndMissingKeysAnswerNothing)
{
    TemporaryDirectory folder;
    const auto file = folder / "UserDefaults.json";
    {
        // The inner scope ends this store before the file is opened again, so the values below can
        // come only from the disk.
        UserDefaults store(file);
        EXPECT_EQ(store.string("isFirstLaunch"), std::nullopt);
        store.set("false", "isFirstLaunch");
        store.set("{\"interstitialLastTime\":0}", "adsConfig");
        // An empty string is a value of its own and must not read back as a missing key.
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
    const std::string nested = std::string(100'000, '[') + std::string(100'000, ']');
    // This is well-formed JSON whose value alone fills the permitted size, so the key and the
    // quotes around it push the file over the limit.
    const std::string oversized = "{\"isSpeak\": \"" + std::string(UserDefaults::kMaximumFileBytes, 'x') + "\"}";
    for (const std::string& corrupt : {std::string("{\"isFirstLaunch\": \"fal"), std::string("[1, 2]"),
                                       std::string("\xff\xfe"), nested, oversized}) {
        TemporaryDirectory folder;
        const auto file = folder.write("UserDefaults.json", corrupt);
        // The capture has to exist before the store is opened, because the message is printed
        // while the file is being read.
        platform::ConsoleCapture console;

        UserDefaults store(file);

        EXPECT_TRUE(store.values().empty()) << corrupt.substr(0, 40);
        ASSERT_EQ(console.lines().size(), 1u) << corrupt.substr(0, 40);
        const std::string& line = console.lines().front();
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        // Whatever lies in the folder besides the store file itself must be the content that was
        // moved aside, so the test needs no knowledge of how that file is named.
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path() != file) aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(line.find(aside.front().string()), std::string::npos) << line;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which can be very
        // long here. A file that could not be read gives no value and so compares unequal.
        EXPECT_TRUE(fileContents(aside.front()) == corrupt) << "the unreadable content is kept";

        // After the move the path is free again, and the store must be able to save there as
        // usual.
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
        // The pipe carries one byte for each finished write from the child to the parent, which is
        // how the parent knows when to kill.
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            UserDefaults store(file);
            for (int index = 0;; ++index) {
                // The byte follows only after set has returned, so a byte seen by the parent
                // stands for a value that must already be in the file.
                store.set(std::string(200, 'x') + std::to_string(index), "key_" + std::to_string(index));
                const char done = 1;
                if (::write(progress[1], &done, 1) != 1) ::_exit(1);
            }
        }
        ::close(progress[1]);
        char done;
        // The parent has closed its own write end, so if the child dies early read returns 0 and
        // the loop ends instead of blocking.
        for (int seen = 0; seen < writesBeforeKill && ::read(progress[0], &done, 1) == 1; ++seen) {
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(progress[0]);

        const auto text = fileContents(file);
        ASSERT_TRUE(text.has_value());
        const auto json = platform::parseJson(*text);
        ASSERT_TRUE(json.has_value()) << "torn file after " << writesBeforeKill << " writes";
        const auto count = static_cast<int>(json->size());
        // The child keeps writing until the signal reaches it, so the file may hold more keys than
        // were counted, but not fewer.
        EXPECT_GE(count, writesBeforeKill);
        // With count members in the object, finding key_0 to key_(count-1) proves that there is no
        // gap and nothing else. For 7 members these are key_0 to key_6.
        for (int index = 0; index < count; ++index) {
            EXPECT_TRUE(json->contains("key_" + std::to_string(index))) << "not a prefix: key_" << index;
        }
    }
}

// Values written by other means than this store (numbers, booleans, objects) are not
// the store's: each reads as absent on its own, the store's strings keep their values,
// and every save writes the strangers back as they were.
TEST(UserDefaultsTests, AForeignValueReadsAsAbsentAndIsKeptAsItWas)
{
    TemporaryDirectory folder;
    const auto file = folder.write(
        "UserDefaults.json",
        R"({"isFirstLaunch":"false","isFirstOpen":"false","isSpeak":true,"other":{"a":[1,2.5,null]},"n":7})");
    platform::ConsoleCapture console;
    {
        UserDefaults store(file);
        EXPECT_EQ(store.string("isFirstLaunch"), "false");
        EXPECT_EQ(store.string("isFirstOpen"), "false");
        EXPECT_EQ(store.string("isSpeak"), std::nullopt);
        EXPECT_EQ(store.string("other"), std::nullopt);
        // This write makes the store save the whole file, which is the moment when the foreign
        // values could get lost.
        store.set("true", "isFirstPlayGame");
    }
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "nothing was moved aside";

    const auto saved = platform::parseJson(fileContents(file).value_or(""));
    ASSERT_TRUE(saved);
    // Objects compare by their members and not by the order in the text, so the place where the
    // new key is written does not matter.
    EXPECT_EQ(*saved, nlohmann::json::parse(R"({"isFirstLaunch":"false","isFirstOpen":"false","isSpeak":true,
                                                "other":{"a":[1,2.5,null]},"n":7,"isFirstPlayGame":"true"})"));

    // Writing a key makes it the store's own.
    UserDefaults store(file);
    store.set("true", "isSpeak");
    // Removal works on a foreign value too, although string() would have answered that the key is
    // absent.
    store.removeObject("n");
    EXPECT_EQ(UserDefaults(file).string("isSpeak"), "true");
    const auto rewritten = platform::parseJson(fileContents(file).value_or(""));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ((*rewritten)["isSpeak"], "true");
    EXPECT_FALSE(rewritten->contains("n"));
    EXPECT_EQ((*rewritten)["other"], nlohmann::json::parse(R"({"a":[1,2.5,null]})"));
}

// A store that is a FIFO, or a link to an endless device, is set aside at once: opening
// it neither waits for a writer nor reads without end. Run in a child process, which an
// alarm ends should it hang.
TEST(UserDefaultsTests, AStoreThatIsNotARegularFileIsSetAsideWithoutWaiting)
{
    for (const std::string kind : {"fifo", "/dev/zero"}) {
        TemporaryDirectory folder;
        const auto file = folder / "UserDefaults.json";
        if (kind == "fifo") {
            // Opening a FIFO for reading normally blocks until some process opens it for writing,
            // and here none does.
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(kind, file);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            std::vector<std::string> lines;
            // The sink is set in the child's copy of the process, so the parent's console stays as
            // it was.
            platform::Console::setSink([&](const std::string& line) { lines.push_back(line); });
            UserDefaults store(file);
            store.set("true", "isSpeak");
            // The verdict is taken before the file is opened a second time below, so it covers the
            // first opening and the write only.
            const bool setAside = lines.size() == 1 && lines[0].find("not a regular file") != std::string::npos;
            ::_exit(setAside && UserDefaults(file).string("isSpeak") == "true" ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An alarm that goes off ends the child by a signal, which makes WIFEXITED false; a child
        // that finished with a wrong result exits with 3 instead.
        ASSERT_TRUE(WIFEXITED(status)) << kind << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << kind;
        // symlink_status does not follow links, so a link left in place would fail here even if it
        // led to a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << kind;
    }
}

TEST(UserDefaultsTests, OnlyTheTemporaryFilesOfKilledWritersAreRemoved)
{
    TemporaryDirectory folder;
    // Only the first two names have text before ".new-" and nothing but digits after it. The
    // others miss one condition each: no such ending, no digits, a letter after the digits, or
    // nothing in front.
    for (const char* name : {"UserDefaults.json.new-481", "RemoteConfigCache.json.new-7", "UserDefaults.json",
                             "notes.new-", "a.new-12x", ".new-5"}) {
        folder.write(name, "x");
    }
    EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.path()), 2u);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"UserDefaults.json", "notes.new-", "a.new-12x", ".new-5"}));
}
