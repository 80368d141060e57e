#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether `text` is an absolute http or https address with a host and nothing a request
// line could be smuggled through (blanks, control characters). The SDK fetches and
// opens only such addresses.
[[nodiscard]] bool isWebAddress(std::string_view text);

// Whether `name` is a plain file name: letters, digits, '_', '-' and '.', not starting
// with a dot. Catalogue images are found by such names and nothing else.
[[nodiscard]] bool isPlainFileName(std::string_view name);

// `url` with every "[ERRORCODE]" replaced by `code` (VAST error tracking).
[[nodiscard]] std::string withErrorCode(std::string url, int code);

}  // namespace platform
