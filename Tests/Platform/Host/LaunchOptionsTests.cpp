#include "Platform/Host/LaunchOptions.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/UI/Core/Screen.h"
#include "Support/TemporaryDirectory.h"

using platform::LaunchOptions;

namespace {

// One row of the accepted table. The check is a plain function pointer, so a row's lambda must
// capture nothing and gets all it needs from the parsed options.
struct AcceptedCase {
    const char* name;
    std::vector<std::string> arguments;
    void (*check)(const LaunchOptions&);
};

class LaunchOptionsAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(LaunchOptionsAccepted, Parses)
{
    const auto parsed = LaunchOptions::parse(GetParam().arguments);
    // The error message is read just when the assertion fails, since the macro evaluates the
    // streamed part on failure alone. Read on success, std::get would throw because the variant
    // holds options.
    ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed)) << std::get<LaunchOptions::Error>(parsed).message;
    GetParam().check(std::get<LaunchOptions>(parsed));
}

// The last lambda names each instance after its row, as in
// Table/LaunchOptionsAccepted.Parses/Nothing. GoogleTest needs these names to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchOptionsAccepted,
    testing::Values(
        AcceptedCase{"Nothing",
                     {},
                     [](const LaunchOptions& options) {
                         EXPECT_FALSE(options.automation);
                         EXPECT_FALSE(options.virtualTime);
                         EXPECT_EQ(options.device, "tall");
                         EXPECT_FALSE(options.dataDirectory);
                         EXPECT_FALSE(options.url);
                         // With no clock.start setting the clock falls back to this fixed start.
                         EXPECT_EQ(options.clockStartSeconds(), 1'800'000'000);
                     }},
        AcceptedCase{
            "Everything",
            {"--automation", "--virtual-time", "--data-dir", "/tmp/d", "--resources", "/tmp/r", "--device", "compact",
             "--set", "a=1", "--set", "clock.start=1900000000", "--tour", "/tmp/t", "zarvish://home"},
            [](const LaunchOptions& options) {
                EXPECT_TRUE(options.automation);
                EXPECT_TRUE(options.virtualTime);
                EXPECT_EQ(options.dataDirectory, std::filesystem::path("/tmp/d"));
                EXPECT_EQ(options.resourcesDirectory, std::filesystem::path("/tmp/r"));
                EXPECT_EQ(options.device, "compact");
                EXPECT_EQ(options.settings.at("a"), "1");
                EXPECT_EQ(options.tourDirectory, std::filesystem::path("/tmp/t"));
                EXPECT_EQ(options.url, "zarvish://home");
                // The same accessor now reads the clock.start setting, so 1900000000 replaces the
                // default of 1800000000.
                EXPECT_EQ(options.clockStartSeconds(), 1'900'000'000);
            }},
        AcceptedCase{"QuitAfterFirstFrame",
                     {"--quit-after-first-frame", "250"},
                     [](const LaunchOptions& options) {
                         EXPECT_EQ(options.quitAfterFirstFrame, 250);
                         // Asking to quit after the first frame must not switch automation on as a
                         // side effect.
                         EXPECT_FALSE(options.automation);
                     }},
        AcceptedCase{"InlineValuesAndLaterSetWins",
                     {"--data-dir=/tmp/x", "--set=k=first", "--set", "k=second=with=equals", "--device=tall"},
                     [](const LaunchOptions& options) {
                         EXPECT_EQ(options.dataDirectory, std::filesystem::path("/tmp/x"));
                         // Text is split at the first equals sign: --set=k=first leaves k=first,
                         // which sets k to first. The later k=second=with=equals replaces that
                         // value and keeps its remaining equals signs.
                         EXPECT_EQ(options.settings.at("k"), "second=with=equals");
                         EXPECT_EQ(options.device, "tall");
                     }},
        AcceptedCase{"EmptySettingValue",
                     {"--set", "RemoteConfigURL="},
                     [](const LaunchOptions& options) { EXPECT_EQ(options.settings.at("RemoteConfigURL"), ""); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the rejected table, with the complete message expected, including the program prefix.
struct RejectedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
};

class LaunchOptionsRejected : public testing::TestWithParam<RejectedCase> {};

TEST_P(LaunchOptionsRejected, SaysWhatIsWrongOnOneLine)
{
    const auto parsed = LaunchOptions::parse(GetParam().arguments);
    ASSERT_TRUE(std::holds_alternative<LaunchOptions::Error>(parsed));
    const std::string& message = std::get<LaunchOptions::Error>(parsed).message;
    EXPECT_EQ(message, GetParam().message);
    // Equality alone would accept a line break that had also been written into the table's
    // expected text; this check fails such a row.
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

// An option at the end of the list with no value and an option with an empty inline value, such as
// --resources=, get the same kind of message. For --set, =1 fails because nothing stands before
// the equals sign. A clock start can fail in two ways: soon and 99999999999999999999, which is
// above the 64-bit maximum of 9223372036854775807, are refused as numbers, while -1 and
// 9223372036854775 can be read and are refused by the range, whose message names both limits.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchOptionsRejected,
    testing::Values(
        RejectedCase{"UnknownOption", {"--automaton"}, "zarvish: unknown option --automaton (see --help)"},
        RejectedCase{"UnknownShortOption", {"-x"}, "zarvish: unknown option -x (see --help)"},
        RejectedCase{"MissingFolder", {"--automation", "--data-dir"}, "zarvish: --data-dir needs a folder"},
        RejectedCase{"EmptyFolder", {"--resources="}, "zarvish: --resources needs a folder"},
        RejectedCase{"UnknownDevice", {"--device", "tablet"}, "zarvish: unknown device tablet (tall, compact)"},
        RejectedCase{"MissingDevice", {"--device"}, "zarvish: --device needs a name (tall, compact)"},
        RejectedCase{"SetWithoutEquals", {"--set", "novalue"}, "zarvish: --set needs KEY=VALUE, got novalue"},
        RejectedCase{"SetWithoutKey", {"--set", "=1"}, "zarvish: --set needs KEY=VALUE, got =1"},
        RejectedCase{"ClockStartNotANumber",
                     {"--set", "clock.start=soon"},
                     "zarvish: --set clock.start needs whole seconds since 1970, got soon"},
        RejectedCase{"QuitAfterNoNumber",
                     {"--quit-after-first-frame", "soon"},
                     "zarvish: --quit-after-first-frame needs milliseconds"},
        RejectedCase{"QuitAfterNegative",
                     {"--quit-after-first-frame=-5"},
                     "zarvish: --quit-after-first-frame needs milliseconds"},
        RejectedCase{"ClockStartOverflowingMilliseconds",
                     {"--set", "clock.start=9223372036854775"},
                     "zarvish: --set clock.start needs whole seconds from 0 to 253402300799, got 9223372036854775"},
        RejectedCase{"ClockStartBefore1970",
                     {"--set", "clock.start=-1"},
                     "zarvish: --set clock.start needs whole seconds from 0 to 253402300799, got -1"},
        RejectedCase{"ClockStartBeyondInt64",
                     {"--set", "clock.start=99999999999999999999"},
                     "zarvish: --set clock.start needs whole seconds since 1970, got 99999999999999999999"},
        RejectedCase{"FlagWithValue", {"--automation=yes"}, "zarvish: --automation takes no value"},
        RejectedCase{
            "TwoUrls", {"zarvish://a", "zarvish://b"}, "zarvish: unexpected argument zarvish://b (one URL at most)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchOptionsApply, PointsTheProcessAtTheChosenFoldersDeviceAndSettings)
{
    TemporaryDirectory data;
    TemporaryDirectory resources;
    // URLScheme is also given through --set below, while Greeting comes from this file alone, so
    // the two keys show both an overridden and an untouched value.
    resources.write("Info.json", R"({"URLScheme":"zarvish","Greeting":"from the bundle"})");
    // Both folders must be read before apply replaces them, or there would be nothing to restore.
    const auto previousResources = platform::AppPaths::resourcesDirectory();
    const auto previousData = platform::AppPaths::dataDirectory();

    const auto parsed =
        LaunchOptions::parse({"--data-dir", data.path().string(), "--resources", resources.path().string(), "--device",
                              "compact", "--set", "URLScheme=other"});
    // If parsing had failed, std::get would throw here and fail the test before anything was
    // applied.
    std::get<LaunchOptions>(parsed).apply();

    EXPECT_EQ(platform::AppPaths::dataDirectory(), data.path());
    EXPECT_EQ(platform::DeploymentSettings::string("Greeting"), "from the bundle");
    // The --set value wins over the zarvish that Info.json gives for the same key.
    EXPECT_EQ(platform::DeploymentSettings::string("URLScheme"), "other");
    EXPECT_EQ(platform::Screen::main().device().name, "compact");
    EXPECT_FALSE(platform::Screen::main().isTall());

    // The checks above are EXPECT rather than ASSERT, so a failed one does not return early and
    // skip this restoring.
    platform::AppPaths::setResourcesDirectory(previousResources);
    platform::AppPaths::setDataDirectory(previousData);
    // Options from an empty command line carry the device tall, so applying them moves the main
    // screen back from compact for tests that run later in the same process.
    std::get<LaunchOptions>(LaunchOptions::parse(std::vector<std::string>{})).apply();
    EXPECT_EQ(platform::Screen::main().device().name, "tall");
}

}  // namespace

// The application's file option is known only by the name it is given.
TEST(LaunchOptionsFile, TheApplicationsFileOptionTakesOneFile)
{
    const LaunchOptions::FileOption importPack{"--import-pack", "imports a pack"};
    const auto parsed = LaunchOptions::parse({"--import-pack", "my pack.txt", "zarvish://home"}, importPack);
    ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed));
    EXPECT_EQ(std::get<LaunchOptions>(parsed).file, std::filesystem::path("my pack.txt"));
    EXPECT_EQ(std::get<LaunchOptions>(parsed).url, "zarvish://home");
    EXPECT_NE(LaunchOptions::usage(importPack).find("--import-pack FILE"), std::string::npos);

    struct Case {
        std::vector<std::string> arguments;
        LaunchOptions::FileOption option;
        const char* message;
    };
    for (const auto& [arguments, option, message] : {
             Case{{"--import-pack", "a.txt"}, {}, "zarvish: unknown option --import-pack (see --help)"},
             Case{{"--import-pack"}, importPack, "zarvish: --import-pack needs a file"},
             Case{{"--import-pack=a", "--import-pack=b"}, importPack, "zarvish: --import-pack takes one file"},
         }) {
        const auto rejected = LaunchOptions::parse(arguments, option);
        ASSERT_TRUE(std::holds_alternative<LaunchOptions::Error>(rejected)) << message;
        EXPECT_EQ(std::get<LaunchOptions::Error>(rejected).message, message);
    }
}
