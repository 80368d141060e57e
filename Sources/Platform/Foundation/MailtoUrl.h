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
// A header field carries no line break: the subject is `headerFieldText`, recipients
// that are not `isMailAddress` are left out, and the body keeps tabs and line breaks
// but no other control character.
[[nodiscard]] std::string mailtoUrl(const std::vector<std::string>& recipients, std::string_view subject,
                                    std::string_view body);

// Whether `address` is one mail address: an addr-spec (RFC 5322) of dot-separated atoms,
// one "@", then a domain of dot-separated labels of letters, digits and "-" (UTF-8 letters
// too). Quoted local parts, comments and domain literals are not taken, nor are spaces,
// control characters, "?" and "&" (which would start header fields of a mailto address)
// and "," or ";" (which would add recipients).
[[nodiscard]] bool isMailAddress(std::string_view address);

// `text` fit for one header field: each run of control characters (C0, DEL and C1, line
// breaks among them) becomes one space.
[[nodiscard]] std::string headerFieldText(std::string_view text);

// The text of a percent-encoded mailto field back as it was; for tests and the
// composer's own checks. Malformed escapes are kept as they stand.
[[nodiscard]] std::string percentDecoded(std::string_view text);

}  // namespace platform
