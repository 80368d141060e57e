#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ApplicationDelegate;
class AutomationSession;

// Walks through the application's screens with a session on virtual time and writes a
// screenshot of each into `directory`.
using TourScript = std::function<void(AutomationSession& session, const std::filesystem::path& directory)>;

// The application's command-line option for a file to open (`--import-pack FILE`):
// `problem` checks the file first, answering the line that says what is wrong with it
// (nothing when it is fine). A file that passes goes to the instance running on the same
// data folder as a link does (a file: URL over the URL hand-off, opened there with
// Application::openFile), or, when none runs, to this one after its launch.
struct FileOpening {
    std::string option;
    std::string help;
    std::function<std::optional<std::string>(const std::filesystem::path& file)> problem;
};

// Everything the application's `main` does:
//
//   return platform::runApplication(argc, argv, [] { return std::make_shared<AppDelegate>(); }, tourScript);
//
// Makes the QGuiApplication, parses and applies the launch options (a bad command line
// gives one line on standard error and status 2), installs the main queue (virtual with
// `--virtual-time` and for the tour, else Qt's), makes the delegate and launches the
// application, then runs one of:
// - the window (`HostWindow`, at the size and full-screen state the user left it in)
//   and Qt's event loop, until the window is closed;
// - `--automation`: the stdin/stdout driver (Documentation/Automation.md) with the recording
//   platform services, until `quit` or the end of the input: off screen, or also in a real
//   window when QT_QPA_PLATFORM names a display platform (xcb, wayland); on real time the
//   application lives between commands;
// - `--tour DIR`: `tourScript` on a fresh data folder (unless `--data-dir` names one).
// A URL on the command line is opened after the launch. A file of `fileOpening` that
// fails its check prints the problem on standard error and ends with status 1, before
// anything else happens. Both the window and the driver take links and files handed
// over by later starts. Without a display, the windowed mode says so on one line and
// writes the tour to a folder that it names.
int runApplication(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate,
                   TourScript tourScript = {}, FileOpening fileOpening = {});

}  // namespace platform
