#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The desktop's dialog for choosing a file to open. Main thread only.
//
// Through the desktop portal (org.freedesktop.portal.FileChooser) where there is one, so
// that a sandboxed or Wayland session shows its own dialog; else zenity's or kdialog's;
// with none of them, one console line says so and nothing is chosen. While the platform
// services record (automation mode and the tour) it only appends the dialog's title to
// RecordingServices::fileDialogs and shows nothing.
class FileChooser {
public:
    using Completion = std::function<void(const std::filesystem::path& chosen)>;

    [[nodiscard]] static FileChooser& shared();

    FileChooser();
    ~FileChooser();

    // Shows the dialog titled `title`, offering the files matching `patterns` ("*.txt")
    // where the dialog can filter; `completion` gets the chosen local file on the main
    // queue, and is dropped when the user cancels. One dialog at a time: a request while
    // one shows is ignored.
    void chooseFile(const std::string& title, const std::vector<std::string>& patterns, Completion completion);

private:
    struct Dialog;
    void chooseWithTool(const std::string& title, const std::vector<std::string>& patterns);
    void finish(const std::string& chosen);

    std::unique_ptr<Dialog> dialog_;
    Completion completion_;
};

}  // namespace platform
