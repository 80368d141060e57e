#include "Platform/RemoteConfig/ProtectionCheck.h"

#include <arpa/inet.h>

#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/Url.h"

namespace platform {

namespace {
constexpr const char* kAddressSetting = "RemoteConfigURL";

// An IPv4 or IPv6 address; an IPv4 address mapped into IPv6 (::ffff:a.b.c.d) counts as
// the IPv4 one.
struct IpAddress {
    bool v6 = false;
    std::array<unsigned char, 16> bytes{};

    [[nodiscard]] std::size_t length() const { return v6 ? 16 : 4; }
    bool operator==(const IpAddress&) const = default;
};

std::optional<IpAddress> parseAddress(const QString& text)
{
    const QByteArray ascii = text.toLatin1();
    if (ascii.isEmpty() || ascii.contains(' ') || ascii.contains('\t') || QString::fromLatin1(ascii) != text) {
        return std::nullopt;
    }
    IpAddress address;
    in_addr v4{};
    // inet_aton, as address parsers do, takes the short forms too (127.1).
    if (::inet_aton(ascii.constData(), &v4) != 0) {
        std::memcpy(address.bytes.data(), &v4, 4);
        return address;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, ascii.constData(), &v6) != 1) return std::nullopt;
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(&v6, kMapped, sizeof kMapped) == 0) {
        std::memcpy(address.bytes.data(), reinterpret_cast<const unsigned char*>(&v6) + 12, 4);
        return address;
    }
    address.v6 = true;
    std::memcpy(address.bytes.data(), &v6, 16);
    return address;
}

// Whether `address` is in `subnet` ("address/prefix length", or for IPv4 also
// "address/netmask").
bool isInSubnet(const IpAddress& address, const QString& subnet)
{
    const auto slash = subnet.indexOf('/');
    const auto network = parseAddress(subnet.left(slash));
    if (!network || network->v6 != address.v6) return false;
    const QString lengthText = subnet.mid(slash + 1);
    bool isNumber = false;
    int prefix = lengthText.toInt(&isNumber);
    if (!isNumber) {
        const auto mask = network->v6 ? std::nullopt : parseAddress(lengthText);
        if (!mask || mask->v6) return false;
        prefix = 0;
        bool ended = false;
        for (std::size_t bit = 0; bit < 32; ++bit) {
            const bool set = (mask->bytes[bit / 8] >> (7 - bit % 8)) & 1;
            if (set && ended) return false;  // not a contiguous mask
            if (set) ++prefix;
            ended = ended || !set;
        }
    }
    if (prefix < 0 || static_cast<std::size_t>(prefix) > address.length() * 8) return false;
    for (int bit = 0; bit < prefix; ++bit) {
        const auto byte = static_cast<std::size_t>(bit / 8);
        const int shift = 7 - bit % 8;
        if (((address.bytes[byte] >> shift) & 1) != ((network->bytes[byte] >> shift) & 1)) return false;
    }
    return true;
}

// The first variable of `names` that is set to a non-empty value.
std::optional<std::pair<std::string, std::string>> firstSet(const ProtectionCheck::Environment& environment,
                                                            std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const auto value = environment(name);
        if (value && !value->empty()) return std::pair{std::string(name), *value};
    }
    return std::nullopt;
}

// Whether one no_proxy entry exempts `host:port`: "*", a domain (matching itself and its
// subdomains, with or without a leading "." or "*."), an address, or an address range in
// CIDR notation; an entry with ":port" applies to that port only.
bool entryExempts(QString entry, const QString& host, int port)
{
    entry = entry.trimmed().toLower();
    if (entry.isEmpty()) return false;
    if (entry == "*") return true;

    if (entry.contains('/')) {
        const auto address = parseAddress(host);
        return address && isInSubnet(*address, entry);
    }

    QString entryHost = entry;
    if (entryHost.startsWith('[')) {
        const auto close = entryHost.indexOf(']');
        if (close < 0) return false;
        const QString rest = entryHost.mid(close + 1);
        entryHost = entryHost.mid(1, close - 1);
        if (rest.startsWith(':') && rest.mid(1).toInt() != port) return false;
    } else if (entryHost.count(':') == 1) {
        const auto colon = entryHost.indexOf(':');
        if (entryHost.mid(colon + 1).toInt() != port) return false;
        entryHost = entryHost.left(colon);
    }
    if (entryHost.startsWith("*.")) entryHost = entryHost.mid(2);
    if (entryHost.startsWith('.')) entryHost = entryHost.mid(1);
    if (entryHost.isEmpty()) return false;

    const auto entryAddress = parseAddress(entryHost);
    const auto hostAddress = parseAddress(host);
    if (entryAddress || hostAddress) return entryAddress && hostAddress && *entryAddress == *hostAddress;
    const QString lowerHost = host.toLower();
    return lowerHost == entryHost || lowerHost.endsWith("." + entryHost);
}

bool exemptFromProxy(const ProtectionCheck::Environment& environment, const QString& host, int port)
{
    const auto noProxy = firstSet(environment, {"no_proxy", "NO_PROXY"});
    if (!noProxy) return false;
    const QString entries = QString::fromStdString(noProxy->second);
    for (const QString& entry : entries.split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts)) {
        if (entryExempts(entry, host, port)) return true;
    }
    return false;
}
}  // namespace

ProtectionResult ProtectionCheck::run()
{
    return check(DeploymentSettings::string(kAddressSetting, ""), processEnvironment());
}

ProtectionCheck::Environment ProtectionCheck::processEnvironment()
{
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

ProtectionResult ProtectionCheck::check(std::string_view address, const Environment& environment)
{
    const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())).trimmed();
    if (text.isEmpty()) return ProtectionResult::pass();

    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty()) {
        return ProtectionResult::fail("The remote configuration address is not a valid address.");
    }
    if (scheme == "file") return ProtectionResult::pass();
    if (scheme != "http" && scheme != "https") {
        return ProtectionResult::fail("The remote configuration address uses the unsupported scheme \"" +
                                      scheme.toStdString() + "\".");
    }
    const QString host = url.host();
    if (host.isEmpty()) return ProtectionResult::fail("The remote configuration address names no host.");
    if (!isWebAddress(text.toStdString())) {
        return ProtectionResult::fail("The remote configuration address is not a valid address.");
    }
    if (!isPrivateWebAddress(text.toStdString())) {
        return ProtectionResult::fail("The remote configuration is fetched over unencrypted http from " +
                                      host.toStdString() + ".");
    }

    const auto proxy = scheme == "http"
                           ? firstSet(environment, {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
                           : firstSet(environment, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
    const int port = url.port(scheme == "http" ? 80 : 443);
    if (proxy && !exemptFromProxy(environment, host, port)) {
        // The value may carry credentials, so only the variable is named.
        return ProtectionResult::fail("The remote configuration traffic is routed through the proxy set in " +
                                      proxy->first + ".");
    }
    return ProtectionResult::pass();
}

}  // namespace platform
