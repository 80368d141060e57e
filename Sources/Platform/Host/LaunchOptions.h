#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The command line of the application:
//
//   zarvish [--automation] [--virtual-time] [--data-dir DIR] [--resources DIR]
//           [--device NAME] [--set KEY=VALUE]... [--tour DIR] [--quit-after-first-frame MS]
//           [FILE-OPTION FILE] [URL]
//
// FILE-OPTION is the application's own option for a file to open, if it has one
// (`--import-pack`); parsing is told its name.
//
// Every option with a value also takes the `--name=value` form. Qt's own arguments are
// taken out by QGuiApplication before these are parsed.
struct LaunchOptions {
    bool automation = false;
    bool virtualTime = false;
    std::optional<std::filesystem::path> dataDirectory;
    std::optional<std::filesystem::path> resourcesDirectory;
    std::string device = "tall";
    // The `--set` pairs, later ones winning.
    std::map<std::string, std::string> settings;
    std::optional<std::filesystem::path> tourDirectory;
    // For launch and memory benchmarks: the window quits this many milliseconds (real
    // time) after it painted its first frame, which it reports on standard error.
    std::optional<std::int64_t> quitAfterFirstFrame;
    // A URL handed to the application after its launch, as the system would.
    std::optional<std::string> url;
    // The file named after the application's file option, handed to it after its launch.
    std::optional<std::filesystem::path> file;
    bool help = false;

    // A parse that failed: one line saying what was wrong, for standard error.
    struct Error {
        std::string message;
    };

    // The application's option for a file to open: its name ("--import-pack") and its line
    // in the usage text. No name: there is none.
    struct FileOption {
        std::string name;
        std::string help;
    };

    // Parses the arguments after the program name.
    [[nodiscard]] static std::variant<LaunchOptions, Error> parse(const std::vector<std::string>& arguments,
                                                                  const FileOption& fileOption = {});
    [[nodiscard]] static std::variant<LaunchOptions, Error> parse(int argc, char** argv,
                                                                  const FileOption& fileOption = {});

    // The usage text that `--help` prints.
    [[nodiscard]] static std::string usage(const FileOption& fileOption = {});

    // The virtual wall clock's start in seconds since 1970: `--set clock.start=SECONDS`,
    // else the virtual queue's default. Parsing has checked that the value is a number.
    [[nodiscard]] std::int64_t clockStartSeconds() const;

    // Points the process at the chosen folders and device: AppPaths, the main bundle,
    // the deployment settings with the `--set` overrides, the screen's device preset.
    void apply() const;
};

}  // namespace platform
