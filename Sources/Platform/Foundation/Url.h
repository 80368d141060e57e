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

}  // namespace platform
