/*
 * These tests save and load a WindowState through real files in temporary folders while a
 * ConsoleCapture collects what the store prints. Good round trips must stay silent, and each
 * failed load or save must give one line. A file that cannot be used is renamed out of the way, so
 * a later save and load at the same path work again.
 */
#include "Platform/Host/WindowStateStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::WindowState;
using platform::WindowStateStore;

bool mentions(const std::string& line, const std::filesystem::path& path)
{
    return line.find(path.string()) != std::string::npos;
}

TEST(WindowStateStoreTests, ASavedStateComesBackAsItWasWithNothingLeftBeside)
{
    TemporaryDirectory folder;
    // Nothing in this test creates the nested folder, so the first save has to.
    const WindowStateStore store(folder / "nested" / "WindowState.json");
    // The second round saves over the first one's file, which covers replacing as well as
    // creating.
    for (const WindowState& state : {WindowState{540, 1170, true, false}, WindowState{100, 32768, false, true}}) {
        platform::ConsoleCapture console;
        ASSERT_TRUE(store.save(state));
        EXPECT_EQ(store.load(), state);
        EXPECT_TRUE(console.lines().empty());
    }
    std::size_t files = 0;
    // Two saves to one path must leave one entry, so a leftover temporary file would raise the
    // count.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "nested")) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

TEST(WindowStateStoreTests, AMissingFileGivesNothingAndOneLine)
{
    TemporaryDirectory folder;
    const WindowStateStore store(folder / "WindowState.json");
    platform::ConsoleCapture console;
    EXPECT_EQ(store.load(), std::nullopt);
    // This has to be an ASSERT, because calling front on an empty list is undefined.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(mentions(console.lines().front(), store.file())) << console.lines().front();
}

TEST(WindowStateStoreTests, AnUnreadableFileGivesNothingAndOneLineAndIsMovedAside)
{
    const std::string valid = R"({"width": 540, "height": 1170, "fullScreen": true, "maximized": false})";
    // The rows cover broken JSON, wrong types, a missing key and sizes out of range. The last one
    // is valid JSON behind 71680 spaces, so its length is the reason it is refused.
    for (const std::string& corrupt : {
             std::string("{\"width\": 540, \"hei"),
             std::string("[540, 1170]"),
             std::string("\xff\xfe"),
             std::string(""),
             std::string(R"({"width": "540", "height": 1170, "fullScreen": true, "maximized": false})"),
             std::string(R"({"width": 540.5, "height": 1170, "fullScreen": true, "maximized": false})"),
             std::string(R"({"width": 540, "height": 1170, "fullScreen": 1, "maximized": false})"),
             std::string(R"({"width": 540, "height": 1170, "maximized": false})"),
             std::string(R"({"width": 0, "height": 1170, "fullScreen": true, "maximized": false})"),
             std::string(R"({"width": 540, "height": -4, "fullScreen": true, "maximized": false})"),
             std::string(R"({"width": 540, "height": 99999999999, "fullScreen": true, "maximized": false})"),
             std::string(70 * 1024, ' ') + valid,
         }) {
        // A new folder for each row keeps one row's set-aside file from being mistaken for the
        // next one's.
        TemporaryDirectory folder;
        const auto file = folder.write("WindowState.json", corrupt);
        const WindowStateStore store(file);
        platform::ConsoleCapture console;

        EXPECT_EQ(store.load(), std::nullopt) << corrupt;

        ASSERT_EQ(console.lines().size(), 1u) << corrupt;
        const auto aside = std::filesystem::path(file.string() + ".unreadable");
        EXPECT_TRUE(mentions(console.lines().front(), file)) << console.lines().front();
        EXPECT_TRUE(mentions(console.lines().front(), aside)) << console.lines().front();
        // The limit of 1048576 bytes leaves room for the padded row of just over 71680.
        EXPECT_EQ(platform::readFile(aside, 1 << 20), corrupt) << "the damaged file is kept for a look";
        ASSERT_TRUE(store.save({400, 500, false, false}));
        // The extra parentheses keep the macro from splitting the braced value at its commas.
        EXPECT_EQ(store.load(), (WindowState{400, 500, false, false})) << corrupt;
    }
    TemporaryDirectory folder;
    EXPECT_EQ(WindowStateStore(folder.write("WindowState.json", valid)).load(), (WindowState{540, 1170, true, false}))
        << "the valid form the table's rows are made from";
}

TEST(WindowStateStoreTests, APipeInPlaceOfTheFileIsSetAsideWithoutWaitingOnIt)
{
    TemporaryDirectory folder;
    const auto file = folder / "WindowState.json";
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a load that waited would hang the test.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    platform::ConsoleCapture console;
    EXPECT_EQ(WindowStateStore(file).load(), std::nullopt);
    EXPECT_EQ(console.lines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(WindowStateStoreTests, AFailedSaveSaysWhy)
{
    TemporaryDirectory folder;
    // A file where the folder of the state should be.
    const auto file = folder.write("blocker", "") / "WindowState.json";
    platform::ConsoleCapture console;
    // The failure must come back as false, not as an exception, with the reason on the console.
    EXPECT_FALSE(WindowStateStore(file).save({600, 700, true, false}));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(mentions(console.lines().front(), file)) << console.lines().front();
}

}  // namespace
