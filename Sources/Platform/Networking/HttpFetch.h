#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Networking/HttpBackend.h"

namespace platform {

// Which redirects a fetch follows. Every hop is checked against the rule, and at most
// `HttpFetch::kMaximumRedirects` are followed.
enum class HttpRedirectRule {
    Never,              // a redirect answer is the answer
    NoLessSafe,         // to any web address, except from https to plain http
    SameOrigin,         // to the scheme, host and port that were asked only
    SameOriginOrHttps,  // to the same origin, or to any https address
};

struct HttpFetchOptions {
    // Names the client in console lines ("RemoteConfig", "Ads").
    std::string client;
    // The whole answer must have arrived this long after the fetch started, counted on
    // the main queue's clock; 0 for none (a stream).
    Milliseconds deadline = 30'000;
    // The status line and headers of each hop must have arrived this long after it was
    // sent; 0 for none beyond `deadline`.
    Milliseconds answerDeadline = 0;
    // The most body bytes a fetch collects; an answer announced or grown beyond fails.
    std::size_t maximumBodyBytes = 1024 * 1024;
    // With `HttpFetch::onBody` (a stream): the most body bytes handed on within one second
    // of the main queue's clock; 0 for no limit.
    std::size_t maximumBytesPerSecond = 0;
    HttpRedirectRule redirects = HttpRedirectRule::SameOrigin;
};

// How a fetch ended.
struct HttpFetchResult {
    enum class Failure {
        None,      // answered: `status` may still be any status
        TimedOut,  // a deadline ran out
        TooLarge,  // the body went past `maximumBodyBytes`
        Refused,   // past another limit: headers, rate, or a redirect the rule refuses
        Network,   // unreachable, TLS, protocol, or no byte for the transfer timeout
    };
    Failure failure = Failure::None;
    std::string error;  // readable, with a failure

    int status = 0;
    std::string reasonPhrase;
    std::string body;  // unless the body went to `onBody`
    std::string etag;
    std::string contentType;
    std::string retryAfter;  // the Retry-After header as sent, empty when none
    std::string url;         // the address that answered, after the redirects

    [[nodiscard]] bool ok() const { return failure == Failure::None; }
};

// One bounded HTTP exchange: a total deadline on the main queue's clock (virtual time runs
// it out), the backend's header size and count limits, a body budget, redirects checked
// hop by hop against a rule. Each refusal (a deadline, a limit, a redirect) ends the
// transfer and closes its connection at once, and prints one console line saying why.
//
// The completion runs once, from the event loop, never inside `start`; dropping the fetch
// ends it without the completion. Main thread only.
class HttpFetch {
public:
    using Completion = std::function<void(HttpFetchResult result)>;

    static constexpr int kMaximumRedirects = 5;

    // Sends `request` (its url the first hop) through `session`, which must outlive the
    // fetch's transfers: a session that goes first takes them with it.
    [[nodiscard]] static std::unique_ptr<HttpFetch> start(HttpSession& session, HttpRequest request,
                                                          HttpFetchOptions options, Completion completion);
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // The final answer's status line and headers arrived (after the redirects).
    std::function<void(int status)> onResponse;
    // Set (before the first byte), the body is handed on piece by piece here instead of
    // being collected, within `maximumBytesPerSecond` instead of `maximumBodyBytes`.
    std::function<void(std::string bytes)> onBody;

    // Ends the fetch as refused for `why`, with its console line; the completion runs
    // inside the call.
    void refuse(const std::string& why);

private:
    HttpFetch(HttpSession& session, HttpRequest request, HttpFetchOptions options, Completion completion);

    void startHop(const std::string& url);
    void responded();
    void received();
    void transferEnded();
    void giveUp(HttpFetchResult::Failure failure, const std::string& why);
    // Whether the rule lets the fetch go from the current hop to `target`.
    [[nodiscard]] bool allows(const std::string& target) const;
    void finish(HttpFetchResult result);
    void endTransfer();

    HttpSession& session_;
    HttpRequest request_;
    HttpFetchOptions options_;
    Completion completion_;
    std::shared_ptr<HttpTransfer> transfer_;
    std::string url_;  // of the current hop
    int redirects_ = 0;
    bool final_ = false;  // the current hop's answer is the answer
    std::string body_;
    Milliseconds windowStart_ = 0;
    std::size_t windowBytes_ = 0;
    TaskId deadline_ = 0;
    TaskId answerDeadline_ = 0;
    std::shared_ptr<HttpFetch*> lifetime_;
};

}  // namespace platform
