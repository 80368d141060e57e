#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/RemoteConfig/RemoteConfigDocumentClient.h"

namespace platform {

class HttpFetch;
class HttpSession;

struct UnleashRemoteConfigServiceOptions {
    // How often the service is asked again while listeners are registered.
    Milliseconds pollInterval = 15'000;
    // A request that transfers nothing for this long fails.
    std::chrono::milliseconds transferTimeout{10'000};
    // A request whose answer is not complete this long after it was sent fails.
    Milliseconds requestDeadline = 30'000;
    // An answer above this size is aborted and fails the fetch.
    std::size_t maximumAnswerBytes = 1024 * 1024;
};

// A remote configuration service that is the frontend API of a feature-flag server
// (Unleash, or Unleash Edge in front of it). A fetch is one GET of `address` (the API's
// own address, ".../api/frontend") with the frontend token as its Authorization header;
// the ETag of the answer makes the next fetch conditional, and "304 Not Modified" keeps
// the held values.
//
// Each key is a toggle of the same name; its value is the payload of the toggle's
// variant: a "json" payload as the JSON document it holds, any other payload as its text.
// A disabled toggle, or one whose variant has no payload, leaves its key out. A "json"
// payload that is not JSON is kept as its text, so that the application's decoding
// reports it and keeps its last good values.
//
// The API has no change stream: while listeners are registered it is polled every
// `pollInterval`, each poll an announced update (RemoteConfigDocumentClient), so that a
// changed answer reaches the listeners as a change of a stream would. A refused token
// (401, 403) and any other failure give one console line and keep the held values.
// Redirects are followed only to the same scheme, host and port. Main thread only; the
// fetch on its way counts as input in flight.
class UnleashRemoteConfigService final : public RemoteConfigDocumentClient {
public:
    static constexpr Milliseconds kDefaultPollInterval = 15'000;
    static constexpr Milliseconds kMinimumPollInterval = 5'000;

    UnleashRemoteConfigService(std::string address, std::string token, std::optional<std::filesystem::path> cacheFile,
                               UnleashRemoteConfigServiceOptions options = {});
    ~UnleashRemoteConfigService() override;

    // The configuration document of a frontend API answer (`{"toggles": [...]}`), as the
    // JSON object text RemoteConfigDocumentClient reads; nothing, with `error` filled,
    // when the answer is not of that shape.
    [[nodiscard]] static std::optional<std::string> documentFromToggles(std::string_view answer, std::string& error);

    // The poll interval a deployment setting asks for, in seconds: unset, the default;
    // below the minimum, the minimum; not a whole number of seconds, the default. Each
    // correction prints one console line naming `settingName`.
    [[nodiscard]] static Milliseconds pollIntervalFromSetting(const std::optional<std::string>& seconds,
                                                              std::string_view settingName);

private:
    void requestDocument(const std::string& validator, AnswerHandler answer) override;
    void startUpdates() override;
    void stopUpdates() override;
    // The session, made on first use; null without the network module.
    HttpSession* network();

    std::string address_;
    std::string token_;
    UnleashRemoteConfigServiceOptions options_;
    std::unique_ptr<HttpSession> network_;
    std::unique_ptr<HttpFetch> fetch_;
    std::optional<TaskId> pollTask_;
    std::shared_ptr<UnleashRemoteConfigService*> lifetime_;
    InFlightInput::Source inFlight_;
};

}  // namespace platform
