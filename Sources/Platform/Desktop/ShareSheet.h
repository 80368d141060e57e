#pragma once

#include <string>
#include <vector>

namespace platform {

class View;

// The system's share sheet for texts. Main thread only.
//
// On the desktop it presents a sheet over the screen on top of `sourceView`'s window
// (the key window when the view is in none): a card titled "Share" showing the texts,
// one per line, with "Copy", which puts them on the clipboard, and "Cancel". While the
// platform services record (RecordingServices::isRecording, automation mode and the
// tour) it only appends each text to RecordingServices::sharedTexts and shows nothing.
class ShareSheet {
public:
    [[nodiscard]] static ShareSheet& shared();

    // Shares `items`; `sourceView` is where a popover would point from. An empty list,
    // or no window to present in, prints a console line and shares nothing.
    void present(const std::vector<std::string>& items, View* sourceView);

private:
    ShareSheet() = default;
};

}  // namespace platform
