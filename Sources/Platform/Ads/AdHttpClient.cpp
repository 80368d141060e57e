#include "Platform/Ads/AdHttpClient.h"

#include <deque>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Networking/HttpFetchSet.h"

namespace platform {

namespace {
constexpr Milliseconds kPingTimeout = 10'000;
constexpr std::size_t kPingAnswerBytes = 64 * 1024;

AdError errorOf(const HttpFetchResult& result, std::size_t limit, Milliseconds timeout)
{
    switch (result.failure) {
        case HttpFetchResult::Failure::TimedOut:
            return AdError::make(AdErrorCode::Timeout, "no complete answer within " + std::to_string(timeout) + " ms");
        case HttpFetchResult::Failure::TooLarge:
            return AdError::make(AdErrorCode::ServerError,
                                 "the answer is larger than " + std::to_string(limit) + " bytes");
        case HttpFetchResult::Failure::Refused:
        case HttpFetchResult::Failure::Network:
            return AdError::make(AdErrorCode::NetworkError, result.error);
        case HttpFetchResult::Failure::None:
            break;
    }
    return AdError::make(AdErrorCode::NetworkError, "the ad server answered HTTP " + std::to_string(result.status));
}
}  // namespace

struct AdHttpClient::Impl {
    std::unique_ptr<HttpSession> network;  // made by the first request
    bool looked = false;                   // the network module was asked for
    // The fetches on their way; dropped, a fetch ends without its completion.
    HttpFetchSet fetches;
    std::deque<std::string> waitingPings;
    std::size_t pingsInFlight = 0;
    bool droppingPings = false;  // the drop was announced; quiet until the queue empties

    HttpSession* session()
    {
        // Asked for once, even if the result is null; later requests then fail without another
        // lookup.
        if (!looked) network = HttpBackend::newSession();
        looked = true;
        return network.get();
    }
};

AdHttpClient::AdHttpClient() : impl_(std::make_shared<Impl>()) {}

AdHttpClient::~AdHttpClient()
{
    // Fetches still running end without reaching their completions, before the session.
    impl_->fetches.clear();
}

std::size_t AdHttpClient::requestsInFlight() const
{
    return impl_->fetches.size();
}

void AdHttpClient::get(const std::string& url, std::size_t limit, Milliseconds timeout, Completion completion)
{
    const std::weak_ptr<Impl> weak = impl_;
    const auto failLater = [&weak, &completion](AdError error) {
        MainQueue::main().post([weak, completion = std::move(completion), error = std::move(error)] {
            if (weak.expired()) return;
            AdHttpResponse response;
            response.error = error;
            completion(std::move(response));
        });
    };
    if (!isWebAddress(url)) {
        failLater(AdError::make(AdErrorCode::InvalidRequest, "only http and https addresses are fetched"));
        return;
    }
    HttpSession* session = impl_->session();
    if (!session) {
        failLater(AdError::make(AdErrorCode::NetworkError, HttpBackend::kUnavailable));
        return;
    }
    HttpRequest request;
    request.url = url;
    request.headers.emplace_back("Accept",
                                 "application/xml, text/xml, image/svg+xml, image/png, image/jpeg, */*;q=0.1");
    HttpFetchOptions options;
    options.client = "Ads";
    options.deadline = timeout;
    options.maximumBodyBytes = limit;
    options.redirects = HttpRedirectRule::NoLessSafe;

    impl_->fetches.start(*session, std::move(request), options,
                         [weak, limit, timeout, completion = std::move(completion)](HttpFetchResult result) {
                             AdHttpResponse response;
                             if (result.ok() && result.status == 200) {
                                 response.ok = true;
                                 response.body = std::move(result.body);
                                 response.contentType = std::move(result.contentType);
                             } else {
                                 response.error = errorOf(result, limit, timeout);
                             }
                             // Handed on through the queue: the caller never hears back inside the transfer's
                             // handler, and by then the fetch is gone.
                             MainQueue::main().post([weak, completion, response = std::move(response)]() mutable {
                                 if (weak.expired()) return;
                                 completion(std::move(response));
                             });
                         });
}

void AdHttpClient::ping(const std::string& url)
{
    Impl& impl = *impl_;
    if (impl.pingsInFlight >= kMaximumPingsInFlight) {
        if (impl.waitingPings.size() < kMaximumWaitingPings) {
            impl.waitingPings.push_back(url);
        } else if (!std::exchange(impl.droppingPings, true)) {
            Console::print("Ads: more than " + std::to_string(kMaximumWaitingPings) +
                           " tracking requests wait; dropping the further ones");
        }
        return;
    }
    ++impl.pingsInFlight;
    get(url, kPingAnswerBytes, kPingTimeout, [weak = std::weak_ptr<Impl>(impl_), this](AdHttpResponse) {
        const auto impl = weak.lock();
        if (!impl) return;
        --impl->pingsInFlight;
        if (impl->waitingPings.empty()) {
            impl->droppingPings = false;
            return;
        }
        const std::string next = std::move(impl->waitingPings.front());
        impl->waitingPings.pop_front();
        ping(next);
    });
}

}  // namespace platform
