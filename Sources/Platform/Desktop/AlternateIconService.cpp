#include "Platform/Desktop/AlternateIconService.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
constexpr const char* kRecordFile = "alternate_icon.json";
constexpr const char* kPrimaryIcon = "AppIcon";
constexpr std::size_t kMaximumRecordBytes = 4 * 1024;
// Desktop entries and icon pictures are small; anything larger is not one.
constexpr std::size_t kMaximumEntryBytes = 256 * 1024;
constexpr std::size_t kMaximumPictureBytes = 1024 * 1024;

// The mode of the file at `path`, so that rewriting it keeps it; a new file is readable by
// everyone, as the installer's files are.
mode_t modeToKeep(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0644;
}

// `text` with the first "Icon=" line of its "[Desktop Entry]" group naming `iconName`, every
// line ending as it did (LF or CRLF); nothing when the group has no such line.
std::optional<std::string> withIconLine(std::string_view text, const std::string& iconName)
{
    std::string updated;
    updated.reserve(text.size() + iconName.size());
    bool inMainGroup = false;
    bool replaced = false;
    for (std::size_t start = 0; start < text.size();) {
        const auto newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        const std::string_view line = text.substr(start, end - start);
        std::string_view content = line;
        if (content.ends_with('\n')) content.remove_suffix(1);
        if (content.ends_with('\r')) content.remove_suffix(1);
        const std::string_view ending = line.substr(content.size());
        if (!content.empty() && content.front() == '[') inMainGroup = content == "[Desktop Entry]";
        if (inMainGroup && !replaced && content.starts_with("Icon=")) {
            updated += "Icon=" + iconName;
            updated += ending;
            replaced = true;
        } else {
            updated += line;
        }
        start = end;
    }
    if (!replaced) return std::nullopt;
    return updated;
}

void deliver(AlternateIconService::Completion completion, std::optional<std::string> error)
{
    if (!completion) return;
    MainQueue::main().post([completion = std::move(completion), error = std::move(error)] { completion(error); });
}
}  // namespace

AlternateIconService& AlternateIconService::shared()
{
    return SharedInstances::get<AlternateIconService>(
        [] { return std::shared_ptr<AlternateIconService>(new AlternateIconService()); });
}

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

std::optional<std::filesystem::path> AlternateIconService::dataHome()
{
    // A relative path in either variable is to be ignored, not taken from the working folder.
    const auto absolute = [](const char* variable) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(variable);
        if (!value || *value != '/') return std::nullopt;
        return std::filesystem::path(value);
    };
    if (auto xdg = absolute("XDG_DATA_HOME")) return xdg;
    if (auto home = absolute("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

std::optional<std::string> AlternateIconService::alternateIconName() const
{
    const auto text = readFile(recordPath(), kMaximumRecordBytes);
    if (!text) return std::nullopt;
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

std::optional<std::string> AlternateIconService::updateDesktopEntry(const std::optional<std::string>& name,
                                                                    const std::filesystem::path& picture)
{
    const auto home = dataHome();
    if (!home) return "Neither XDG_DATA_HOME nor HOME is an absolute path, so there is no desktop entry to update.";
    const std::string executable = Bundle::main().executableName();
    const auto link = *home / "applications" / (executable + ".desktop");
    std::error_code problem;
    if (!std::filesystem::is_regular_file(link, problem)) return std::nullopt;  // not installed: nothing to do
    const auto entry = std::filesystem::canonical(link, problem);
    if (problem) return "The desktop entry " + link.string() + " cannot be resolved: " + problem.message();
    const auto text = readFile(entry, kMaximumEntryBytes);
    if (!text) return "The desktop entry " + entry.string() + " cannot be read.";

    std::string iconName = executable;
    if (name) iconName = executable + "-" + *name;
    auto updated = withIconLine(*text, iconName);
    if (!updated) return "The desktop entry " + entry.string() + " has no icon line.";

    if (name) {
        const auto pictureText = readFile(picture, kMaximumPictureBytes);
        const auto target = *home / "icons" / "hicolor" / "scalable" / "apps" / (iconName + ".svg");
        std::string error;
        if (!pictureText || !writeFileAtomically(target, *pictureText, &error, modeToKeep(target))) {
            return "The icon picture cannot be installed: " + (error.empty() ? picture.string() : error);
        }
    }
    std::string error;
    if (!writeFileAtomically(entry, *updated, &error, modeToKeep(entry))) {
        return "The desktop entry cannot be written: " + error;
    }
    return std::nullopt;
}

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

    auto& recording = RecordingServices::shared();
    if (recording.isRecording()) {
        recording.alternateIcon.push_back(name);
    } else if (auto error = updateDesktopEntry(name, *picture)) {
        deliver(std::move(completion), std::move(error));
        return;
    }

    std::string error;
    const nlohmann::json record = name ? nlohmann::json{{"name", *name}} : nlohmann::json::object();
    if (!writeFileAtomically(recordPath(), record.dump(), &error)) {
        Console::print("AlternateIconService: could not keep the icon choice: " + error);
    }
    if (onIconChanged) onIconChanged(*picture);
    deliver(std::move(completion), std::nullopt);
}

}  // namespace platform
