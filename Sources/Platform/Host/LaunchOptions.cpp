#include "Platform/Host/LaunchOptions.h"

#include <charconv>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Core/Screen.h"

namespace platform {

namespace {

constexpr std::string_view kClockStartKey = "clock.start";
// The end of the year 9999: far enough for any test, and far from overflowing once the
// clocks count it in milliseconds.
constexpr std::int64_t kLatestClockStartSeconds = 253'402'300'799;

// Accepts a decimal integer only if it fills the whole text: "-5" gives -5, while "12x", "+5", "
// 5", an empty text and a number too large for 64 bits all give nothing. Range limits, including
// the sign, are left to the callers.
std::optional<std::int64_t> parseInteger(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string deviceNames()
{
    std::string names;
    for (const auto& preset : DevicePreset::all()) {
        if (!names.empty()) names += ", ";
        names += preset.name;
    }
    return names;
}

}  // namespace

std::variant<LaunchOptions, LaunchOptions::Error> LaunchOptions::parse(const std::vector<std::string>& arguments,
                                                                       const FileOption& fileOption)
{
    LaunchOptions options;
    const auto fail = [](std::string message) {
        return Error{Bundle::main().executableName() + ": " + std::move(message)};
    };

    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string name = arguments[index];
        std::optional<std::string> inlineValue;
        if (name.starts_with("--")) {
            if (const auto equals = name.find('='); equals != std::string::npos) {
                inlineValue = name.substr(equals + 1);
                name.resize(equals);
            }
        }
        // The value of an option that takes one: inline, else the next argument.
        const auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (index + 1 < arguments.size()) return arguments[++index];
            return std::nullopt;
        };
        const auto takesNoValue = [&] { return !inlineValue; };

        if (name == "--automation" && takesNoValue()) {
            options.automation = true;
        } else if (name == "--virtual-time" && takesNoValue()) {
            options.virtualTime = true;
        } else if ((name == "--help" || name == "-h") && takesNoValue()) {
            options.help = true;
        } else if (name == "--data-dir" || name == "--resources" || name == "--tour") {
            const auto folder = value();
            if (!folder || folder->empty()) return fail(name + " needs a folder");
            if (name == "--data-dir") options.dataDirectory = *folder;
            if (name == "--resources") options.resourcesDirectory = *folder;
            if (name == "--tour") options.tourDirectory = *folder;
        } else if (!fileOption.name.empty() && name == fileOption.name) {
            const auto file = value();
            if (!file || file->empty()) return fail(name + " needs a file");
            if (options.file) return fail(name + " takes one file");
            options.file = *file;
        } else if (name == "--quit-after-first-frame") {
            const auto text = value();
            const auto milliseconds = text ? parseInteger(*text) : std::nullopt;
            if (!milliseconds || *milliseconds < 0) return fail("--quit-after-first-frame needs milliseconds");
            options.quitAfterFirstFrame = *milliseconds;
        } else if (name == "--device") {
            const auto device = value();
            if (!device) return fail("--device needs a name (" + deviceNames() + ")");
            if (!DevicePreset::named(*device)) return fail("unknown device " + *device + " (" + deviceNames() + ")");
            options.device = *device;
        } else if (name == "--set") {
            const auto assignment = value();
            if (!assignment) return fail("--set needs KEY=VALUE");
            const auto pair = DeploymentSettings::parseAssignment(*assignment);
            if (!pair) return fail("--set needs KEY=VALUE, got " + *assignment);
            if (pair->first == kClockStartKey) {
                const auto seconds = parseInteger(pair->second);
                if (!seconds) return fail("--set clock.start needs whole seconds since 1970, got " + pair->second);
                if (*seconds < 0 || *seconds > kLatestClockStartSeconds) {
                    return fail("--set clock.start needs whole seconds from 0 to " +
                                std::to_string(kLatestClockStartSeconds) + ", got " + pair->second);
                }
            }
            options.settings.insert_or_assign(pair->first, pair->second);
        } else if (name.starts_with("-")) {
            if (inlineValue && (name == "--automation" || name == "--virtual-time" || name == "--help")) {
                return fail(name + " takes no value");
            }
            return fail("unknown option " + name + " (see --help)");
        } else if (options.url) {
            return fail("unexpected argument " + name + " (one URL at most)");
        } else {
            options.url = name;
        }
    }
    return options;
}

std::variant<LaunchOptions, LaunchOptions::Error> LaunchOptions::parse(int argc, char** argv,
                                                                       const FileOption& fileOption)
{
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
    return parse(arguments, fileOption);
}

std::string LaunchOptions::usage(const FileOption& fileOption)
{
    const std::string fileUsage = fileOption.name.empty() ? std::string() : " [" + fileOption.name + " FILE]";
    const std::string fileHelp =
        fileOption.name.empty() ? std::string()
                                : "  " + fileOption.name + " FILE\n" + "                   " + fileOption.help + "\n";
    const std::string name = Bundle::main().executableName();
    return "usage: " + name + " [--automation] [--virtual-time] [--data-dir DIR] [--resources DIR]\n" +
           std::string(name.size() + 8, ' ') + "[--device NAME] [--set KEY=VALUE]... [--tour DIR]" + fileUsage +
           " [URL]\n"
           "  --automation     drive the application with JSON commands on standard input\n"
           "  --virtual-time   time passes only when the driver lets it\n"
           "  --data-dir DIR   the folder of the settings store, caches and logs\n"
           "  --resources DIR  the resource folder to use instead of the built-in one\n"
           "  --device NAME    the device shown: " +
           deviceNames() +
           " (default tall)\n"
           "  --set KEY=VALUE  overrides one deployment setting for this run\n"
           "  --tour DIR       writes a screenshot of each screen to DIR and ends\n"
           "  --quit-after-first-frame MS\n"
           "                   quits MS milliseconds after the window's first frame (benchmarks)\n" +
           fileHelp + "  URL              opened by the application after its launch\n";
}

std::int64_t LaunchOptions::clockStartSeconds() const
{
    const auto found = settings.find(std::string(kClockStartKey));
    if (found == settings.end()) return VirtualMainQueue::kDefaultWallStartSeconds;
    // The fallback matters only for settings filled in without parse(), which refuses a value that
    // is not a number.
    return parseInteger(found->second).value_or(VirtualMainQueue::kDefaultWallStartSeconds);
}

void LaunchOptions::apply() const
{
    if (dataDirectory) {
        AppPaths::setDataDirectory(*dataDirectory);
        UserDefaults::resetStandard();
    }
    if (resourcesDirectory) AppPaths::setResourcesDirectory(*resourcesDirectory);
    // Runs even when no resource folder was given, and before the next line, which hands the main
    // bundle to the deployment settings together with the overrides.
    Bundle::reloadMain();
    DeploymentSettings::load(Bundle::main(), settings);
    // parse() has already refused unknown names, so the default preset serves only a device name
    // set directly on the struct.
    Screen::setDevice(DevicePreset::named(device).value_or(DevicePreset::defaultPreset()));
}

}  // namespace platform
