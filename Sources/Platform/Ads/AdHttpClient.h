#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Ads/AdError.h"
#include "Platform/Foundation/Clock.h"

namespace platform {

// The answer of one GET: the body, or why there is none.
struct AdHttpResponse {
    bool ok = false;
    std::string body;
    std::string contentType;
    AdError error;  // set when !ok
};

// The SDK's HTTP client, on the bounded fetch (HttpFetch). Only http and https are
// fetched; redirects may not go from https to http; certificates are checked as Qt checks
// them and no TLS error is ever ignored. Each GET has a size limit (an answer announced or
// grown beyond it is aborted) and a deadline counted on the main queue's clock, so virtual
// time can run it out. Tracking pings go out at most kMaximumPingsInFlight at a time; at
// most kMaximumWaitingPings wait, and further ones are dropped with one console line.
// Network work runs in Qt's event loop of the main thread and never blocks it, through the
// network module (HttpBackend), loaded by the first request; without it every request
// fails as a network error. Main thread only.
class AdHttpClient {
public:
    using Completion = std::function<void(AdHttpResponse)>;

    static constexpr std::size_t kMaximumPingsInFlight = 4;
    static constexpr std::size_t kMaximumWaitingPings = 64;

    AdHttpClient();
    ~AdHttpClient();
    AdHttpClient(const AdHttpClient&) = delete;
    AdHttpClient& operator=(const AdHttpClient&) = delete;

    // Fetches `url`. `completion` runs once, later, on the main queue; it does not run
    // after the client is gone.
    void get(const std::string& url, std::size_t limit, Milliseconds timeout, Completion completion);

    // Sends a tracking GET and forgets it (its answer is read no further than its status).
    void ping(const std::string& url);

    // Requests started and not yet answered, pings included.
    [[nodiscard]] std::size_t requestsInFlight() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
