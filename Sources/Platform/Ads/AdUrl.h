#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether `name` is a plain file name: letters, digits, '_', '-' and '.', not starting
// with a dot. Catalogue images are found by such names and nothing else.
[[nodiscard]] bool isPlainFileName(std::string_view name);

// `url` with every "[ERRORCODE]" replaced by `code` (VAST error tracking).
[[nodiscard]] std::string withErrorCode(std::string url, int code);

}  // namespace platform
