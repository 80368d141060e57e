#include "Platform/Desktop/WebBrowser.h"

#include <QString>

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/Url.h"

namespace platform {

namespace {
// A console line stays one line, whatever the address holds.
std::string printable(std::string_view text)
{
    std::string out(text.substr(0, 200));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}
}  // namespace

WebBrowser& WebBrowser::shared()
{
    return SharedInstances::get<WebBrowser>([] { return std::shared_ptr<WebBrowser>(new WebBrowser()); });
}

bool WebBrowser::open(std::string_view address)
{
    if (!isWebAddress(address)) {
        Console::print("WebBrowser: not opening \"" + printable(address) + "\": only http and https pages are shown");
        return false;
    }
    UrlOpener::shared().open(std::string(address));
    return true;
}

}  // namespace platform
