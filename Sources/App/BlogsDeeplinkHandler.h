#pragma once

#include <memory>
#include <string>

#include "App/DeeplinkHandlerProtocol.h"

namespace platform {
class ViewController;
}

// Accepts the URLs that begin with the application's deep-link prefix: the URL scheme
// (deployment setting "URLScheme", "zarvish" by default) followed by "://home".
// Accepting changes nothing on screen.
class BlogsDeeplinkHandler final : public DeeplinkHandlerProtocol {
public:
    explicit BlogsDeeplinkHandler(std::weak_ptr<platform::ViewController> rootViewController);

    [[nodiscard]] static std::string deeplinkPrefix();

    [[nodiscard]] bool canOpenURL(const platform::Url& url) const override;
    void openURL(const platform::Url& url) override;

    std::weak_ptr<platform::ViewController> rootViewController;
};
