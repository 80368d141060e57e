#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform {

enum class FetchStatus { Success, Failure };

// A client of a remote configuration service: keyed values, fetched from the service,
// held as "fetched" until activated, then read as the "active" values.
//
// Main thread only. Every completion and listener callback runs on the main queue, in a
// task of its own: never synchronously inside the call that asked for it.
class RemoteConfigClient {
public:
    using FetchCompletion = std::function<void(FetchStatus status, std::optional<std::string> errorDescription)>;
    using ActivateCompletion = std::function<void(bool changed, std::optional<std::string> errorDescription)>;
    using UpdateListener =
        std::function<void(const std::set<std::string>& updatedKeys, std::optional<std::string> errorDescription)>;

    // Returned by `addOnConfigUpdateListener`. The listener stays registered until
    // `remove` is called (letting the registration go does not remove it). Removing twice,
    // or after the client has gone, does nothing.
    class ListenerRegistration {
    public:
        ListenerRegistration() = default;
        explicit ListenerRegistration(std::function<void()> remover) : remover_(std::move(remover)) {}
        void remove();

    private:
        std::function<void()> remover_;
    };

    static constexpr std::int64_t kDefaultMinimumFetchIntervalSeconds = 3600;

    virtual ~RemoteConfigClient() = default;

    // The expiration `fetchAndActivate` uses (negative counts as 0).
    virtual void setMinimumFetchInterval(std::int64_t seconds) = 0;
    [[nodiscard]] virtual std::int64_t minimumFetchInterval() const = 0;

    // Fetches the values from the service. When the last successful fetch (possibly by an
    // earlier process: the fetched values persist) is younger than `expirationSeconds`, the
    // held values answer without a request. A failed fetch keeps the values held before.
    virtual void fetch(std::int64_t expirationSeconds, FetchCompletion completion) = 0;

    // Makes the fetched values the active ones. `changed` tells whether any active value
    // differs from before; activating with nothing fetched changes nothing.
    virtual void activate(ActivateCompletion completion) = 0;

    // `fetch` with the minimum fetch interval, then `activate` when the fetch succeeded.
    virtual void fetchAndActivate(FetchCompletion completion) = 0;

    // The active values turned out unusable to the application (their contents do not
    // decode): the values active before the activation that brought them are active
    // again, here and across launches, and the next fetch asks the service again, with
    // no validator. So a bad answer never becomes what later launches start from. While
    // the service keeps answering those same values, no listener hears of them again:
    // a service that is polled, or that announces often, does not make the application
    // report the same fault over and over.
    virtual void rejectActivatedValues() = 0;

    // The active value of `key`: a text value as itself, any other JSON value as its
    // compact JSON text. A key the client does not hold reads empty.
    [[nodiscard]] virtual std::string string(std::string_view key) const = 0;
    // The same value as the bytes of its text (for JSON documents held under a key).
    [[nodiscard]] virtual std::string bytes(std::string_view key) const = 0;

    // Real-time updates: while any listener is registered the client follows the service's
    // change announcements. After an announced change the client fetches and calls each
    // listener with the keys whose fetched values now differ from the active ones (not at
    // all when none differ), or with an error when that fetch failed. The new values still
    // need `activate`.
    [[nodiscard]] virtual ListenerRegistration addOnConfigUpdateListener(UpdateListener listener) = 0;

    // The process's client, built on first use from the deployment settings. With
    // "UnleashFrontendURL" set, the frontend API of a feature-flag server at that address
    // (UnleashRemoteConfigService), with the token "UnleashFrontendToken", polled every
    // "UnleashPollSeconds" (default 15, at least 5); a missing token prints a console line
    // and takes the bundled file. Otherwise "RemoteConfigURL": unset or empty, the bundled
    // `RemoteConfig.json`; `file://PATH`, that file, whose changes on disk are real-time
    // updates; `http://` or `https://`, an HTTP service whose event stream is at
    // "RemoteConfigStreamURL" (default: the address with "/stream" appended to its path).
    // Any other address prints a console line and takes the bundled file. The fetched
    // values of a service persist in the data folder.
    // Kept in SharedInstances, which is also how a test replaces it.
    [[nodiscard]] static RemoteConfigClient& shared();

    // The client `shared` would build for these settings (nothing set: the bundled file).
    [[nodiscard]] static std::shared_ptr<RemoteConfigClient> make(std::optional<std::string> address,
                                                                  std::optional<std::string> streamAddress);

    // The client `shared` builds for an "UnleashFrontendURL" of `address`.
    [[nodiscard]] static std::shared_ptr<RemoteConfigClient> makeUnleash(const std::string& address,
                                                                         std::optional<std::string> token,
                                                                         const std::optional<std::string>& pollSeconds);
};

}  // namespace platform
