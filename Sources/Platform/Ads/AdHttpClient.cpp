/*
 * Fetches web addresses with a size limit and a deadline, reporting each result through the main
 * queue. get() starts a transfer, and its handlers share one State that collects the body and
 * records why the transfer was aborted. Whichever way it ends, onFinished turns that state into a
 * single response. The client's Impl owns the transfers, while handlers hold it weakly: once the
 * client is gone, completions are dropped.
 */
#include "Platform/Ads/AdHttpClient.h"

#include <algorithm>
#include <vector>

#include "Platform/Ads/AdUrl.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Services/HttpBackend.h"

namespace platform {

namespace {
constexpr Milliseconds kPingTimeout = 10'000;

std::string describe(const HttpTransfer& reply)
{
    // A status of 400 or more says more than the transport's text: 404 gives "the ad server
    // answered HTTP 404".
    const int status = reply.status();
    if (status >= 400) return "the ad server answered HTTP " + std::to_string(status);
    return reply.errorString();
}
}  // namespace

struct AdHttpClient::Impl {
    std::unique_ptr<HttpSession> network;  // made by the first request
    bool looked = false;                   // the network module was asked for
    // The transfers on their way; dropped, a transfer is aborted without a handler.
    std::vector<std::shared_ptr<HttpTransfer>> transfers;
    std::size_t inFlight = 0;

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
    // Transfers still running are aborted without reaching their handlers.
    impl_->transfers.clear();
}

std::size_t AdHttpClient::requestsInFlight() const
{
    return impl_->inFlight;
}

void AdHttpClient::get(const std::string& url, std::size_t limit, Milliseconds timeout, Completion completion)
{
    const std::weak_ptr<Impl> weak = impl_;
    if (!isWebAddress(url)) {
        // Posted rather than called directly, so the completion never runs before get() returns,
        // even for a refused address.
        MainQueue::main().post([weak, completion = std::move(completion), url] {
            if (weak.expired()) return;
            AdHttpResponse response;
            response.error = AdError::make(AdErrorCode::InvalidRequest, "only http and https addresses are fetched");
            completion(std::move(response));
        });
        return;
    }

    HttpSession* session = impl_->session();
    if (!session) {
        MainQueue::main().post([weak, completion = std::move(completion)] {
            if (weak.expired()) return;
            AdHttpResponse response;
            response.error = AdError::make(AdErrorCode::NetworkError, HttpBackend::kUnavailable);
            completion(std::move(response));
        });
        return;
    }
    HttpRequest request;
    request.url = url;
    request.headers.emplace_back("Accept",
                                 "application/xml, text/xml, image/svg+xml, image/png, image/jpeg, */*;q=0.1");
    const auto transfer = session->start(request);
    // This list owns the transfer; the handlers use a raw pointer that is good only while it is
    // held here.
    impl_->transfers.push_back(transfer);
    HttpTransfer* reply = transfer.get();
    // Counts started transfers only; the two refusals above never reach it.
    ++impl_->inFlight;

    struct State {
        std::string body;
        bool tooLarge = false;
        bool timedOut = false;
        bool finished = false;
        TaskId deadline = 0;
    };
    auto state = std::make_shared<State>();
    auto refuseIfTooLarge = [reply, state, limit](long long announced) {
        // Takes the larger of the announced length and the bytes already held. With a limit of
        // 65536, an announced 70000 is refused before any body arrives, and an answer that
        // announces too little is caught as its data grows.
        if (static_cast<std::size_t>(std::max<long long>(announced, static_cast<long long>(state->body.size()))) <=
            limit) {
            return;
        }
        state->tooLarge = true;
        reply->abort();
    };
    state->deadline = MainQueue::main().postAfter(timeout, [reply, state, weak] {
        // The task is running, so its id is cleared first and onFinished will not try to cancel
        // it.
        state->deadline = 0;
        // Checked before `reply` is touched, since the transfer may no longer exist in either
        // case.
        if (state->finished || weak.expired()) return;
        state->timedOut = true;
        reply->abort();
    });

    reply->onResponse = [reply, refuseIfTooLarge] {
        if (const auto length = reply->contentLength()) refuseIfTooLarge(*length);
    };
    reply->onData = [reply, state, refuseIfTooLarge] {
        if (state->tooLarge) return;
        state->body.append(reply->readAll());
        // Passing 0 leaves the collected size as the only measure.
        refuseIfTooLarge(0);
    };
    reply->onFinished = [reply, state, limit, timeout, weak, completion = std::move(completion)] {
        state->finished = true;
        if (state->deadline != 0) MainQueue::main().cancel(state->deadline);
        auto impl = weak.lock();
        if (!impl) return;
        // Lowered before the completion is posted, so a completion no longer counts its own
        // request.
        --impl->inFlight;
        // Picks up bytes that no onData call has read; the size is therefore tested again below.
        if (!state->tooLarge && !state->timedOut && reply->isOpen()) state->body.append(reply->readAll());

        AdHttpResponse response;
        const int status = reply->status();
        // The flags come before the transfer's own failure, so an abort made here is reported by
        // its cause and not as a network error.
        if (state->timedOut) {
            response.error =
                AdError::make(AdErrorCode::Timeout, "no complete answer within " + std::to_string(timeout) + " ms");
        } else if (state->tooLarge || state->body.size() > limit) {
            response.error = AdError::make(AdErrorCode::ServerError,
                                           "the answer is larger than " + std::to_string(limit) + " bytes");
        } else if (reply->failure() != HttpFailure::None) {
            response.error = AdError::make(AdErrorCode::NetworkError, describe(*reply));
        } else if (status != 200) {
            response.error =
                AdError::make(AdErrorCode::NetworkError, "the ad server answered HTTP " + std::to_string(status));
        } else {
            response.ok = true;
            response.body = std::move(state->body);
            response.contentType = reply->header("Content-Type");
        }
        // The transfer goes once this handler is done (it holds itself while it runs).
        std::erase_if(impl->transfers, [reply](const auto& held) { return held.get() == reply; });
        // Handed on through the queue: the caller never hears back inside Qt's signal.
        MainQueue::main().post([weak, completion, response = std::move(response)]() mutable {
            // Tested again because the client may be destroyed between posting and running.
            if (weak.expired()) return;
            completion(std::move(response));
        });
    };
}

void AdHttpClient::ping(const std::string& url)
{
    get(url, 64 * 1024, kPingTimeout, [](AdHttpResponse) {});
}

}  // namespace platform
