#pragma once

#include <string_view>

namespace platform {

// Shows web pages: on the desktop, in the user's default browser (through UrlOpener,
// so automation records them). Only web addresses (platform::isWebAddress) are opened;
// anything else (another scheme, a relative or malformed address) gets one console
// line and is not handed on. Main thread only.
class WebBrowser {
public:
    [[nodiscard]] static WebBrowser& shared();

    // Answers whether the address was handed to the browser.
    bool open(std::string_view address);

private:
    WebBrowser() = default;
};

}  // namespace platform
