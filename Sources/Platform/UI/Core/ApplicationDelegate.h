#pragma once

#include <filesystem>

#include "Platform/Foundation/Url.h"

namespace platform {

// The application's side of the life cycle. The host calls these on the main queue.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Builds the window and the first screen. Answers false when the launch failed.
    virtual bool didFinishLaunching() = 0;
    // The application came to the front (window shown and focused).
    virtual void didBecomeActive() {}
    // The application left the front (window minimised or hidden).
    virtual void didEnterBackground() {}
    // A URL handed to the application; answers whether it was accepted.
    virtual bool openUrl(const Url&) { return false; }
    // A file handed to the application: dropped on its window, named on its command line
    // or chosen in a file dialog it opened. Answers whether it takes files of this kind
    // (what it then makes of the file's content is its own business).
    virtual bool openFile(const std::filesystem::path&) { return false; }
};

}  // namespace platform
