#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An absolute URL as the platform hands it to the application. The text is kept as
// given; the parts are read from it.
class Url {
public:
    // Nothing when the text is not an absolute URL with a scheme.
    [[nodiscard]] static std::optional<Url> parse(std::string_view text);

    [[nodiscard]] const std::string& absoluteString() const { return text_; }
    [[nodiscard]] std::string scheme() const;
    [[nodiscard]] std::string host() const;
    [[nodiscard]] std::string path() const;
    [[nodiscard]] std::string query() const;

    friend bool operator==(const Url&, const Url&) = default;

private:
    explicit Url(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// Whether `text` is an absolute http or https address with a host, at most 8 KiB long,
// with nothing a request line could be smuggled through (blanks, control characters).
// The only addresses the platform fetches or opens in a browser.
[[nodiscard]] bool isWebAddress(std::string_view text);

// Whether `host` (as a URL carries it: a name, an IPv4 address in any form an address
// parser takes, or an IPv6 address without brackets) is this machine's loopback:
// "localhost" and its subdomains, 127.0.0.0/8, ::1, or ::ffff:127.x.y.z.
[[nodiscard]] bool isLoopbackHost(std::string_view host);

// Whether `text` is a web address whose traffic cannot be read on the way: https, or
// plain http to a loopback host.
[[nodiscard]] bool isPrivateWebAddress(std::string_view text);

}  // namespace platform
