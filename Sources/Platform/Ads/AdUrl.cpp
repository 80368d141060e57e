#include "Platform/Ads/AdUrl.h"

namespace platform {

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == '.';
        if (!allowed) return false;
    }
    // Refuses inner double dots too: "a.b.png" passes, "a..png" does not.
    return name.find("..") == std::string_view::npos;
}

std::string withErrorCode(std::string url, int code)
{
    static constexpr std::string_view kMacro = "[ERRORCODE]";
    const std::string value = std::to_string(code);
    // With code 303, "x?e=[ERRORCODE]" matches at 4 and the search resumes at 7, just past the
    // inserted digits.
    for (auto at = url.find(kMacro); at != std::string::npos; at = url.find(kMacro, at + value.size())) {
        url.replace(at, kMacro.size(), value);
    }
    return url;
}

}  // namespace platform
