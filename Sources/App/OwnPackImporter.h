#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Services/OwnPackModel.h"

namespace platform {
class Window;
class ViewController;
}  // namespace platform

// Brings a pack file of the player's own into the game, whichever way it came (dropped
// on the window, named by `--import-pack`, chosen with "Import pack…"): a broken file
// changes nothing and shows one alert naming its first problem; a pack titled like one
// of the same mode asks whether to replace it; otherwise it is stored at once
// (OwnPackStore) and the home shows the pack's mode. A file that does not say its mode
// goes to the mode shown. Alerts are presented over the key screen of `window`. Main
// thread only.
class OwnPackImporter {
public:
    explicit OwnPackImporter(platform::Window& window) : window_(window) {}

    // Starts the import of `path`; answers true (every file is taken, if only to say
    // what is wrong with it).
    bool importFile(const std::filesystem::path& path);
    // Opens the desktop's file dialog for a pack file and imports the one chosen.
    void chooseFile();

    // The mode the home shows now; Zarvish until there is a home.
    [[nodiscard]] GameMode shownMode() const;

private:
    void store(const OwnPackModel& pack);
    void showMode(GameMode mode);
    void alert(const std::string& title, const std::string& message);
    [[nodiscard]] platform::ViewController* presenter() const;

    platform::Window& window_;
};
