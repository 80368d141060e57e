#pragma once

#include <filesystem>
#include <optional>

#include "Platform/Host/WindowState.h"

namespace platform {

// The host window's state across starts, in one small JSON file:
//
//   {"width": 540, "height": 1170, "fullScreen": true, "maximized": false}
//
// Main thread only.
class WindowStateStore {
public:
    explicit WindowStateStore(std::filesystem::path file);

    // `WindowState.json` in the data folder.
    [[nodiscard]] static std::filesystem::path defaultFile();

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    // The stored state. Nothing when there is none yet or the file is unreadable (not
    // JSON, a member missing or of the wrong type, a size out of range); either prints
    // one console line, and an unreadable file is moved aside to `<file>.unreadable`.
    [[nodiscard]] std::optional<WindowState> load() const;

    // Replaces the stored state atomically. On failure the old file stays, one console
    // line says why, and the answer is false. In a process that saves no files
    // (`savesFiles`) it writes nothing and says nothing, answering false.
    bool save(const WindowState& state) const;

private:
    std::filesystem::path file_;
};

}  // namespace platform
