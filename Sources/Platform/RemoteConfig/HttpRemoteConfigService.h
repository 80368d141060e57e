#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/RemoteConfig/RemoteConfigDocumentClient.h"

namespace platform {

class HttpFetch;
class HttpSession;

struct HttpRemoteConfigServiceOptions {
    // A request that transfers nothing for this long fails.
    std::chrono::milliseconds transferTimeout{10'000};
    // A request whose answer is not complete this long after it was sent fails, however
    // it trickles in.
    Milliseconds requestDeadline = 30'000;
    // An answer above this size is aborted and fails the fetch.
    std::size_t maximumAnswerBytes = 1024 * 1024;
    // The event stream is dropped (and opened again) when more than this arrives within a
    // second of the main queue's clock; one event is limited by the parser.
    std::size_t maximumStreamBytesPerSecond = 64 * 1024;
    // The event stream is dropped (and opened again) after this long without a byte;
    // services keep it alive with comment lines.
    std::chrono::milliseconds streamIdleTimeout{300'000};
    // Reconnection of the event stream: the first delay, doubled after each failed attempt
    // up to the maximum. Any end of a stream counts as a failure, unless it had stayed
    // open for `healthyStreamDuration`: only then does the delay go back to the first.
    Milliseconds firstReconnectDelay = 1'000;
    Milliseconds maximumReconnectDelay = 60'000;
    Milliseconds healthyStreamDuration = 30'000;
};

// A remote configuration service over HTTP(S). A fetch is one GET of `address`, answered
// by one JSON object of key to value; the ETag of the answer makes the next fetch
// conditional (If-None-Match), and "304 Not Modified" keeps the held values. Certificates
// are checked as Qt checks them; no TLS error is ever ignored.
//
// While listeners are registered the client holds a server-sent-events stream open at
// `streamAddress`. Each event announces a new version; each (re)connection also counts as
// one, since events may have been missed meanwhile. Lost streams are opened again with
// exponential back-off on the main queue.
//
// Redirects are followed only to the same scheme, host and port; any other fails the
// request. A fetch, and the answer of the stream, must arrive within `requestDeadline`.
// Every failure gets one console line with its reason (RemoteConfigDocumentClient).
//
// Network work runs in Qt's event loop of the main thread and never blocks it, through the
// network module (HttpBackend), loaded by the first request; without it every fetch fails. The fetch
// on its way and a stream not yet answered count as input in flight.
class HttpRemoteConfigService final : public RemoteConfigDocumentClient {
public:
    HttpRemoteConfigService(std::string address, std::string streamAddress,
                            std::optional<std::filesystem::path> cacheFile,
                            HttpRemoteConfigServiceOptions options = {});
    ~HttpRemoteConfigService() override;

    // `address` with "/stream" appended to its path.
    [[nodiscard]] static std::string defaultStreamAddress(const std::string& address);

private:
    friend class HttpRemoteConfigServiceTestApi;

    void requestDocument(const std::string& validator, AnswerHandler answer) override;
    void startUpdates() override;
    void stopUpdates() override;
    void connectStream();
    void scheduleReconnect();
    void closeStream();
    // The session, made on first use; null without the network module.
    HttpSession* network();

    std::string address_;
    std::string streamAddress_;
    HttpRemoteConfigServiceOptions options_;
    std::unique_ptr<HttpSession> network_;  // made by the first request
    std::unique_ptr<HttpFetch> fetch_;
    std::unique_ptr<HttpFetch> stream_;

    std::optional<Milliseconds> streamOpenedAt_;  // when the current stream was answered 200
    bool following_ = false;
    std::uint64_t followGeneration_ = 0;  // a reconnection scheduled for an older one is stale
    Milliseconds reconnectDelay_;
    int streamAttempts_ = 0;
    std::shared_ptr<HttpRemoteConfigService*> lifetime_;
    // The fetch on its way, and the stream until it is answered.
    InFlightInput::Source inFlight_;
};

}  // namespace platform
