#include "Platform/RemoteConfig/UnleashRemoteConfigService.h"

#include <charconv>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Networking/HttpBackend.h"
#include "Platform/Networking/HttpFetch.h"
#include "Platform/RemoteConfig/RemoteConfigDocumentFetch.h"

namespace platform {

namespace {
// A day: beyond it a deployment has turned updates off in effect, and the milliseconds
// stay far from overflowing.
constexpr std::int64_t kMaximumPollSeconds = 24 * 60 * 60;

struct Toggle {
    std::string name;
    bool enabled = false;
    std::optional<std::string> payloadType;
    std::optional<std::string> payloadValue;
};

Toggle decodeToggle(const JsonReader& reader)
{
    Toggle toggle;
    toggle.name = reader["name"].string();
    toggle.enabled = reader["enabled"].boolean();
    const auto variant = reader.optionalMember("variant");
    if (!variant) return toggle;
    const auto variantEnabled = variant->optionalMember("enabled");
    if (variantEnabled && !variantEnabled->boolean()) return toggle;
    if (const auto payload = variant->optionalMember("payload")) {
        toggle.payloadType = (*payload)["type"].string();
        toggle.payloadValue = (*payload)["value"].string();
    }
    return toggle;
}
}  // namespace

UnleashRemoteConfigService::UnleashRemoteConfigService(std::string address, std::string token,
                                                       std::optional<std::filesystem::path> cacheFile,
                                                       UnleashRemoteConfigServiceOptions options)
    : RemoteConfigDocumentClient(address, std::move(cacheFile)),
      address_(std::move(address)),
      token_(std::move(token)),
      options_(options),
      lifetime_(std::make_shared<UnleashRemoteConfigService*>(this))
{
    options_.pollInterval = std::max(options_.pollInterval, kMinimumPollInterval);
    inFlight_ = InFlightInput::addSource([this]() -> std::size_t { return fetch_ ? 1 : 0; });
}

UnleashRemoteConfigService::~UnleashRemoteConfigService()
{
    inFlight_.remove();
    if (pollTask_) MainQueue::main().cancel(*pollTask_);
    fetch_.reset();
}

std::optional<std::string> UnleashRemoteConfigService::documentFromToggles(std::string_view answer, std::string& error)
{
    const auto toggles =
        decodeJson(answer, [](const JsonReader& reader) { return reader["toggles"].array(decodeToggle); });
    if (!toggles) {
        error = "the frontend API answer is not a list of toggles: " + toggles.error().description;
        return std::nullopt;
    }
    nlohmann::json document = nlohmann::json::object();
    for (const auto& toggle : toggles.value()) {
        if (!toggle.enabled || !toggle.payloadValue) continue;
        if (toggle.payloadType == "json") {
            if (auto json = parseJson(*toggle.payloadValue)) {
                document[toggle.name] = std::move(*json);
                continue;
            }
        }
        document[toggle.name] = *toggle.payloadValue;
    }
    return compactJsonText(document);
}

Milliseconds UnleashRemoteConfigService::pollIntervalFromSetting(const std::optional<std::string>& seconds,
                                                                 std::string_view settingName)
{
    if (!seconds || seconds->empty()) return kDefaultPollInterval;
    std::int64_t value = 0;
    const auto* end = seconds->data() + seconds->size();
    const auto [last, problem] = std::from_chars(seconds->data(), end, value);
    const std::string name(settingName);
    if (problem != std::errc() || last != end) {
        Console::print("RemoteConfig: " + name + " \"" + *seconds +
                       "\" is not a whole number of seconds; polling every " +
                       std::to_string(kDefaultPollInterval / 1000) + " s");
        return kDefaultPollInterval;
    }
    if (value < kMinimumPollInterval / 1000) {
        Console::print("RemoteConfig: " + name + " " + *seconds + " is below the minimum; polling every " +
                       std::to_string(kMinimumPollInterval / 1000) + " s");
        return kMinimumPollInterval;
    }
    if (value > kMaximumPollSeconds) {
        Console::print("RemoteConfig: " + name + " " + *seconds + " is above a day; polling every " +
                       std::to_string(kMaximumPollSeconds) + " s");
        return kMaximumPollSeconds * 1000;
    }
    return value * 1000;
}

HttpSession* UnleashRemoteConfigService::network()
{
    if (!network_) network_ = HttpBackend::newSession();
    return network_.get();
}

void UnleashRemoteConfigService::requestDocument(const std::string& validator, AnswerHandler answer)
{
    RemoteConfigDocumentFetch fetch;
    fetch.request.url = address_;
    fetch.request.headers = {{"Authorization", token_}};
    fetch.validator = validator;
    fetch.transferTimeout = options_.transferTimeout;
    fetch.requestDeadline = options_.requestDeadline;
    fetch.maximumAnswerBytes = options_.maximumAnswerBytes;
    fetch.statusError = [](const HttpFetchResult& reply) {
        if (reply.status == 401 || reply.status == 403) {
            return "the frontend API refused the token (HTTP " + std::to_string(reply.status) + ")";
        }
        return RemoteConfigDocumentFetch::answeredStatus("the frontend API", reply);
    };
    fetch.document = [](std::string& body, std::string& error) { return documentFromToggles(body, error); };
    std::move(fetch).start(network(), std::weak_ptr<UnleashRemoteConfigService*>(lifetime_), fetch_, std::move(answer));
}

void UnleashRemoteConfigService::startUpdates()
{
    stopUpdates();
    pollTask_ = MainQueue::main().postRepeating(options_.pollInterval,
                                                [alive = std::weak_ptr<UnleashRemoteConfigService*>(lifetime_)] {
                                                    if (const auto self = alive.lock())
                                                        (*self)->serviceAnnouncedUpdate();
                                                });
}

void UnleashRemoteConfigService::stopUpdates()
{
    if (!pollTask_) return;
    MainQueue::main().cancel(*pollTask_);
    pollTask_.reset();
}

}  // namespace platform
