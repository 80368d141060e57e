#include "Platform/Foundation/Url.h"

#include <arpa/inet.h>

#include <QUrl>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kMaximumWebAddressBytes = 8192;

QUrl toQUrl(const std::string& text)
{
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}

// The address as a URL when it is a web address.
std::optional<QUrl> webAddress(std::string_view text)
{
    if (text.empty() || text.size() > kMaximumWebAddressBytes) return std::nullopt;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
    }
    QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return url;
}
}  // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    std::string copy(text);
    const QUrl url = toQUrl(copy);
    // A relative reference such as `a/b` is valid to `QUrl`, so validity alone does not suffice.
    if (!url.isValid() || url.scheme().isEmpty() || url.isRelative()) return std::nullopt;
    return Url(std::move(copy));
}

std::string Url::scheme() const
{
    return toQUrl(text_).scheme().toStdString();
}
std::string Url::host() const
{
    return toQUrl(text_).host().toStdString();
}
std::string Url::path() const
{
    return toQUrl(text_).path().toStdString();
}
std::string Url::query() const
{
    return toQUrl(text_).query().toStdString();
}

bool isWebAddress(std::string_view text)
{
    return webAddress(text).has_value();
}

bool isLoopbackHost(std::string_view host)
{
    std::string text(host);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    if (text == "localhost" || text == "localhost." || text.ends_with(".localhost")) return true;
    in_addr v4{};
    // inet_aton, as address parsers do, takes the short forms too (127.1).
    if (::inet_aton(text.c_str(), &v4) != 0) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool isPrivateWebAddress(std::string_view text)
{
    const auto url = webAddress(text);
    if (!url) return false;
    return url->scheme().toLower() == "https" || isLoopbackHost(url->host().toStdString());
}

}  // namespace platform
