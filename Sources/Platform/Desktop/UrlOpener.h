#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens addresses outside the application: web pages in the default browser, "mailto:"
// addresses in the mail program, store pages. Main thread only.
//
// While RecordingServices records (automation mode and the tour) an address is only
// appended to RecordingServices::openedUrls and counts as opened.
class UrlOpener {
public:
    // Answers whether the desktop took the address.
    using Handler = std::function<bool(const std::string& url)>;

    [[nodiscard]] static UrlOpener& shared();

    // Hands `url` to the desktop. `completion`, if given, gets whether it was taken; it
    // runs on the main queue, never inside this call. An empty address is never opened.
    void open(const std::string& url, std::function<void(bool opened)> completion = {});

    // The edge where an address leaves the machine: QDesktopServices unless replaced.
    // Tests put a recorder here; an empty handler restores the desktop's.
    void setHandler(Handler handler);

private:
    UrlOpener();
    Handler handler_;
};

}  // namespace platform
