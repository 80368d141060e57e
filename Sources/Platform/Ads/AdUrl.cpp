/*
 * Screens addresses and file names before use, and fills error codes into tracking addresses. The
 * functions keep no state and can be called in any order.
 */
#include "Platform/Ads/AdUrl.h"

#include <QUrl>

namespace platform {

bool isWebAddress(std::string_view text)
{
    if (text.empty() || text.size() > 8192) return false;
    // Bytes from 0x80 up pass this loop and are left to QUrl. The unsigned cast matters where char
    // is signed, as such bytes would otherwise be negative and count as blanks.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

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
