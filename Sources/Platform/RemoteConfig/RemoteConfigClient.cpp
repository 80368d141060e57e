#include "Platform/RemoteConfig/RemoteConfigClient.h"

#include <QString>
#include <QUrl>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/Url.h"
#include "Platform/RemoteConfig/FileRemoteConfigService.h"
#include "Platform/RemoteConfig/HttpRemoteConfigService.h"
#include "Platform/RemoteConfig/UnleashRemoteConfigService.h"

namespace platform {

namespace {
std::shared_ptr<RemoteConfigClient> makeBundled()
{
    const auto file = Bundle::main().path("RemoteConfig", "json");
    return std::make_shared<FileRemoteConfigService>(
        file.value_or(std::filesystem::path()), FileRemoteConfigService::Watch::No, "the bundled RemoteConfig.json");
}

std::shared_ptr<RemoteConfigClient> refuse(const std::string& address, const std::string& why,
                                           const char* setting = "RemoteConfigURL")
{
    Console::print(std::string("RemoteConfig: cannot use ") + setting + " \"" + address + "\" (" + why +
                   "); using the bundled configuration");
    return makeBundled();
}
}  // namespace

std::shared_ptr<RemoteConfigClient> RemoteConfigClient::make(std::optional<std::string> address,
                                                             std::optional<std::string> streamAddress)
{
    if (!address || address->empty()) return makeBundled();

    const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()) return refuse(*address, "not a valid address");

    if (scheme == "file") {
        const auto path = url.toLocalFile().toStdString();
        if (!url.host().isEmpty() || path.empty()) return refuse(*address, "not a local file");
        return std::make_shared<FileRemoteConfigService>(path, FileRemoteConfigService::Watch::Yes, *address);
    }
    if (scheme == "http" || scheme == "https") {
        if (url.host().isEmpty()) return refuse(*address, "no host");
        if (!isWebAddress(*address)) return refuse(*address, "not a valid address");
        auto stream = streamAddress && !streamAddress->empty()
                          ? *streamAddress
                          : HttpRemoteConfigService::defaultStreamAddress(*address);
        return std::make_shared<HttpRemoteConfigService>(*address, std::move(stream),
                                                         AppPaths::dataDirectory() / "RemoteConfigCache.json");
    }
    return refuse(*address, "only file://, http:// and https:// are supported");
}

std::shared_ptr<RemoteConfigClient> RemoteConfigClient::makeUnleash(const std::string& address,
                                                                    std::optional<std::string> token,
                                                                    const std::optional<std::string>& pollSeconds)
{
    constexpr const char* kSetting = "UnleashFrontendURL";
    if (!isWebAddress(address)) return refuse(address, "not an http or https address", kSetting);
    if (!token || token->empty()) return refuse(address, "UnleashFrontendToken is not set", kSetting);
    UnleashRemoteConfigServiceOptions options;
    options.pollInterval = UnleashRemoteConfigService::pollIntervalFromSetting(pollSeconds, "UnleashPollSeconds");
    return std::make_shared<UnleashRemoteConfigService>(address, std::move(*token),
                                                        AppPaths::dataDirectory() / "RemoteConfigCache.json", options);
}

RemoteConfigClient& RemoteConfigClient::shared()
{
    return SharedInstances::get<RemoteConfigClient>([] {
        if (const auto unleash = DeploymentSettings::string("UnleashFrontendURL"); unleash && !unleash->empty()) {
            if (const auto other = DeploymentSettings::string("RemoteConfigURL"); other && !other->empty()) {
                Console::print(
                    "RemoteConfig: both UnleashFrontendURL and RemoteConfigURL are set; using "
                    "UnleashFrontendURL");
            }
            return makeUnleash(*unleash, DeploymentSettings::string("UnleashFrontendToken"),
                               DeploymentSettings::string("UnleashPollSeconds"));
        }
        return make(DeploymentSettings::string("RemoteConfigURL"), DeploymentSettings::string("RemoteConfigStreamURL"));
    });
}

}  // namespace platform
