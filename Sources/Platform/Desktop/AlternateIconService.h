#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The application's alternate icons. The icons an application offers are registered in
// its information dictionary ("AlternateIcons", a list of names), each drawn by the
// bundle's image asset of that name; the primary icon is "AppIcon".
//
// Setting an icon changes the window's icon at once (through `onIconChanged`, which the
// host installs) and, when the desktop entry is installed (Scripts/install-desktop-entry
// writes `<data home>/applications/<executable>.desktop`), the entry's icon too: the
// picture is copied to `<data home>/icons/hicolor/scalable/apps/<executable>-<name>.svg`
// and the entry's "Icon=" line names it, both files written atomically. The entry keeps
// its mode and its line endings (LF or CRLF); an entry that is a symbolic link stays one
// and the file it leads to is rewritten, atomically in that file's folder (the user keeps
// the entry elsewhere on purpose). A new picture is 0644, as an installed one. The choice is
// kept in the data folder ("alternate_icon.json"), so the host applies it to the window
// at every launch. While RecordingServices records, the desktop entry is left alone and
// each change is appended to RecordingServices::alternateIcon.
//
// `<data home>` follows the XDG base directory rules: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share when $HOME is one. Without either there is no
// desktop entry to look for, and a switch is an error rather than a write relative to
// the working folder. Main thread only.
class AlternateIconService {
public:
    // Nothing on success, else the error's description.
    using Completion = std::function<void(std::optional<std::string> error)>;

    [[nodiscard]] static AlternateIconService& shared();

    // Alternate icons are supported on the desktop.
    [[nodiscard]] bool supportsAlternateIcons() const { return true; }

    // Switches to the alternate icon `name`, or back to the primary icon for nothing. An
    // unknown name, or a desktop entry that cannot be rewritten, is an error and changes
    // nothing. `completion` runs on the main queue, never inside this call.
    void setAlternateIconName(const std::optional<std::string>& name, Completion completion = {});

    // The alternate icon in use, as kept in the data folder; nothing for the primary.
    [[nodiscard]] std::optional<std::string> alternateIconName() const;
    // The picture of the icon in use; nothing when the bundle has none.
    [[nodiscard]] std::optional<std::filesystem::path> currentIconPath() const;
    // The registered alternate icon names.
    [[nodiscard]] static std::vector<std::string> registeredNames();

    // Runs with the new icon's picture after each successful change. Set by the host.
    std::function<void(const std::filesystem::path& picture)> onIconChanged;

private:
    AlternateIconService() = default;
    [[nodiscard]] static std::filesystem::path recordPath();
    [[nodiscard]] static std::optional<std::filesystem::path> dataHome();
    [[nodiscard]] static std::optional<std::string> updateDesktopEntry(const std::optional<std::string>& name,
                                                                       const std::filesystem::path& picture);
};

}  // namespace platform
