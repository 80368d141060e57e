/*
 * Switches the application's icon among those the bundle registers and remembers the choice. A
 * change is first checked against the registered names and the bundle's pictures, then goes to the
 * installed desktop entry or to the recorder, then into the record file, and last to the host's
 * callback and the caller's completion. Reading the choice back decodes the record file and checks
 * the name again, so the current icon is not held in memory.
 */
#include "Platform/Services/AlternateIconService.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Services/RecordingServices.h"

namespace platform {

namespace {
constexpr const char* kRecordFile = "alternate_icon.json";
constexpr const char* kPrimaryIcon = "AppIcon";
constexpr std::size_t kMaximumRecordBytes = 4 * 1024;
// Desktop entries and icon pictures are small; anything larger is not one.
constexpr std::size_t kMaximumEntryBytes = 256 * 1024;
constexpr std::size_t kMaximumPictureBytes = 1024 * 1024;

void deliver(AlternateIconService::Completion completion, std::optional<std::string> error)
{
    // Calling an empty std::function throws, so nothing is posted for a caller that passed none.
    if (!completion) return;
    MainQueue::main().post([completion = std::move(completion), error = std::move(error)] { completion(error); });
}
}  // namespace

AlternateIconService& AlternateIconService::shared()
{
    // The constructor is private, so std::make_shared could not reach it; the lambda can, being
    // inside a member function.
    return SharedInstances::get<AlternateIconService>(
        [] { return std::shared_ptr<AlternateIconService>(new AlternateIconService()); });
}

// A missing key or a value that is not an array gives an empty list, and entries that are not
// strings are skipped: `["Blue", 3]` gives just "Blue".
std::vector<std::string> AlternateIconService::registeredNames()
{
    std::vector<std::string> names;
    const auto& info = Bundle::main().infoDictionary();
    const auto found = info.find("AlternateIcons");
    if (found == info.end() || !found->is_array()) return names;
    for (const auto& name : *found) {
        if (name.is_string()) names.push_back(name.get<std::string>());
    }
    return names;
}

std::filesystem::path AlternateIconService::recordPath()
{
    return AppPaths::dataDirectory() / kRecordFile;
}

std::filesystem::path AlternateIconService::dataHome()
{
    // A variable that is set but empty counts as unset. With no HOME either, the path is relative
    // to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "share";
}

// Nothing stands for the primary icon, and also for a record that is absent, cannot be decoded or
// names an icon the bundle does not register.
std::optional<std::string> AlternateIconService::alternateIconName() const
{
    const auto text = readFile(recordPath(), kMaximumRecordBytes);
    if (!text) return std::nullopt;
    // Two layers: the outer result tells whether the text could be decoded, the inner optional
    // whether it names an icon. `{}` decodes well and holds no name, which is how the primary icon
    // is kept.
    auto decoded = decodeJson(*text, [](const JsonReader& reader) -> std::optional<std::string> {
        const auto name = reader.optionalMember("name");
        return name ? std::optional(name->string()) : std::nullopt;
    });
    if (!decoded) {
        Console::print("AlternateIconService: ignoring the unreadable icon record: " + decoded.error().description);
        return std::nullopt;
    }
    auto name = std::move(decoded).value();
    const auto registered = registeredNames();
    if (name && std::find(registered.begin(), registered.end(), *name) == registered.end()) return std::nullopt;
    return name;
}

std::optional<std::filesystem::path> AlternateIconService::currentIconPath() const
{
    return Bundle::main().imagePath(alternateIconName().value_or(kPrimaryIcon));
}

// Answers nothing on success or when no entry is installed, else the error text. The picture is
// installed before the entry is rewritten, so the entry does not come to name a picture that
// failed to install.
std::optional<std::string> AlternateIconService::updateDesktopEntry(const std::optional<std::string>& name,
                                                                    const std::filesystem::path& picture)
{
    const std::string executable = Bundle::main().executableName();
    const auto entry = dataHome() / "applications" / (executable + ".desktop");
    std::error_code exists;
    if (!std::filesystem::is_regular_file(entry, exists)) return std::nullopt;  // not installed: nothing to do
    const auto text = readFile(entry, kMaximumEntryBytes);
    if (!text) return "The desktop entry " + entry.string() + " cannot be read.";

    // For an executable `demo` the primary icon is called `demo` and the alternate "Blue"
    // `demo-Blue`; a picture is copied for the alternate one only.
    std::string iconName = executable;
    if (name) {
        iconName = executable + "-" + *name;
        const auto pictureText = readFile(picture, kMaximumPictureBytes);
        const auto target = dataHome() / "icons" / "hicolor" / "scalable" / "apps" / (iconName + ".svg");
        std::string error;
        if (!pictureText || !writeFileAtomically(target, *pictureText, &error)) {
            // `error` is filled by the write alone, so after a failed read the message names the
            // picture's path instead.
            return "The icon picture cannot be installed: " + (error.empty() ? picture.string() : error);
        }
    }

    std::istringstream lines(*text);
    std::string line;
    std::string updated;
    bool replaced = false;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        // Each group header switches the flag, so an "Icon=" line in another group, such as a
        // desktop action, stays as it is.
        if (!line.empty() && line.front() == '[') inMainGroup = line == "[Desktop Entry]";
        if (inMainGroup && !replaced && line.rfind("Icon=", 0) == 0) {
            line = "Icon=" + iconName;
            replaced = true;
        }
        // std::getline strips the line end, so it is put back; the result ends with one even if
        // the file did not.
        updated += line + "\n";
    }
    if (!replaced) return "The desktop entry " + entry.string() + " has no icon line.";
    std::string error;
    if (!writeFileAtomically(entry, updated, &error)) return "The desktop entry cannot be written: " + error;
    return std::nullopt;
}

// Both checks come before the first change, so an unknown name or a missing picture leaves entry,
// record and window alone.
void AlternateIconService::setAlternateIconName(const std::optional<std::string>& name, Completion completion)
{
    if (name) {
        const auto registered = registeredNames();
        if (std::find(registered.begin(), registered.end(), *name) == registered.end()) {
            deliver(std::move(completion), "The icon \"" + name->substr(0, 100) + "\" is not an alternate icon of " +
                                               Bundle::main().displayName() + ".");
            return;
        }
    }
    const auto picture = Bundle::main().imagePath(name.value_or(kPrimaryIcon));
    if (!picture) {
        deliver(std::move(completion), "The picture of the icon \"" + name.value_or(kPrimaryIcon) + "\" is missing.");
        return;
    }

    // The recorder takes the place of the desktop entry only; the record file and the callback
    // follow in both cases. An error from the entry ends the call before either.
    auto& recording = RecordingServices::shared();
    if (recording.isRecording()) {
        recording.alternateIcon.push_back(name);
    } else if (auto error = updateDesktopEntry(name, *picture)) {
        deliver(std::move(completion), std::move(error));
        return;
    }

    std::string error;
    const nlohmann::json record = name ? nlohmann::json{{"name", *name}} : nlohmann::json::object();
    // A failed write is printed and not reported as an error: the icon has changed already, but
    // the choice is not kept for the next launch.
    if (!writeFileAtomically(recordPath(), record.dump(), &error)) {
        Console::print("AlternateIconService: could not keep the icon choice: " + error);
    }
    if (onIconChanged) onIconChanged(*picture);
    deliver(std::move(completion), std::nullopt);
}

}  // namespace platform
