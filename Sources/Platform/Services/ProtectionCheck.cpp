#include "Platform/Services/ProtectionCheck.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <cstdlib>

#include "Platform/Foundation/DeploymentSettings.h"

namespace platform {

namespace {
constexpr const char* kAddressSetting = "RemoteConfigURL";

bool isLoopback(const QString& host)
{
    const QString lower = host.toLower();
    if (lower == "localhost" || lower == "localhost." || lower.endsWith(".localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The first variable of `names` that is set to a non-empty value.
std::optional<std::pair<std::string, std::string>> firstSet(const ProtectionCheck::Environment& environment,
                                                            std::initializer_list<const char*> names)
{
    // The order of `names` is the precedence; a variable set to nothing is passed over like an
    // unset one.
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
        const auto subnet = QHostAddress::parseSubnet(entry);
        const QHostAddress address(host);
        return subnet.second >= 0 && !address.isNull() && address.isInSubnet(subnet);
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

    const QHostAddress entryAddress(entryHost);
    const QHostAddress hostAddress(host);
    if (!entryAddress.isNull() || !hostAddress.isNull()) {
        return !entryAddress.isNull() && !hostAddress.isNull() && entryAddress.isEqual(hostAddress);
    }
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
        // getenv needs a terminated string, which a string_view does not promise. The result is
        // copied because the environment's own storage may change later.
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
    // A text such as "config.json" is a valid relative URL, so the missing scheme has to be tested
    // separately.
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
    if (scheme == "http" && !isLoopback(host)) {
        return ProtectionResult::fail("The remote configuration is fetched over unencrypted http from " +
                                      host.toStdString() + ".");
    }

    // The variable for the scheme wins over all_proxy, and lower case over upper case. Loopback
    // hosts get no exemption of their own here; they need a no_proxy entry like other hosts.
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
