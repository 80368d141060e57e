#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A "mailto:" address (RFC 6068) for a message: the recipients, comma-separated, then
// `subject` and `body` as header fields. Every byte of the UTF-8 text other than the
// unreserved characters (letters, digits, "-", ".", "_", "~") is percent-encoded, and
// "@" is kept in addresses; line breaks of the body become CRLF ("%0D%0A"), as the
// RFC asks, so a mail program rebuilds the body line for line. Empty fields are left out.
[[nodiscard]] std::string mailtoUrl(const std::vector<std::string>& recipients, std::string_view subject,
                                    std::string_view body);

// The text of a percent-encoded mailto field back as it was; for tests and the
// composer's own checks. Malformed escapes are kept as they stand.
[[nodiscard]] std::string percentDecoded(std::string_view text);

}  // namespace platform
