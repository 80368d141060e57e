/*
 * Fetches a configuration document over HTTP and follows an event stream that tells when to fetch
 * again. A fetch collects the body under size and time limits and turns the outcome into one
 * `DocumentAnswer`. The stream carries no configuration: its opening and its events merely
 * announce an update, and when it ends it is reopened after a growing delay. Both use one lazily
 * made session and the same redirect rule. Delayed tasks hold a weak `lifetime_`, so they do
 * nothing once the service is destroyed.
 */
#include "Platform/Services/HttpRemoteConfigService.h"

#include <QUrl>
#include <algorithm>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Services/HttpBackend.h"
#include "Platform/Services/ServerSentEventParser.h"

namespace platform {

namespace {
std::string describeFailure(const HttpTransfer& reply, std::chrono::milliseconds timeout)
{
    // The status is checked first because an HTTP error status counts as a transfer failure too,
    // and the number says more than the generic error text.
    if (const int status = reply.status(); status >= 400) {
        const auto reason = reply.reasonPhrase();
        return "the service answered HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
    }
    // A transfer time-out ends as cancelled; this client cancels nothing else without
    // saying why.
    if (reply.failure() == HttpFailure::Cancelled) return "no answer within " + std::to_string(timeout.count()) + " ms";
    return reply.errorString();
}

// Redirects stay with the origin that was asked: another host could answer anything.
void allowOnlySameOriginRedirects(HttpTransfer& reply, std::shared_ptr<std::string> refusal)
{
    // Capturing the transfer by reference is sound because the handler is stored in that same
    // transfer.
    reply.onRedirect = [&reply, refusal](const std::string& to) {
        const QUrl origin(QString::fromStdString(reply.url()));
        // Resolving against the asked address turns a relative target such as /v2/config into a
        // full one that can be compared.
        const QUrl target = origin.resolved(QUrl(QString::fromStdString(to)));
        if (target.scheme() == origin.scheme() && target.host() == origin.host() &&
            target.port(-1) == origin.port(-1)) {
            // The refusal below is written before `abort`, which runs `onFinished` inside the
            // call, where the text is read.
            reply.allowRedirect();
            return;
        }
        *refusal = "the service redirected to another origin (" + target.scheme().toStdString() + "://" +
                   target.host().toStdString() + "), which is not followed";
        reply.abort();
    };
}

void discard(std::shared_ptr<HttpTransfer>& reply)
{
    // Dropped, the transfer is aborted without a handler.
    reply.reset();
}
}  // namespace

// The base gets a copy of `address`, as it is initialised before the member that moves the string
// away.
HttpRemoteConfigService::HttpRemoteConfigService(std::string address, std::string streamAddress,
                                                 std::optional<std::filesystem::path> cacheFile,
                                                 HttpRemoteConfigServiceOptions options)
    : RemoteConfigDocumentClient(address, std::move(cacheFile)),
      address_(std::move(address)),
      streamAddress_(std::move(streamAddress)),
      options_(options),
      reconnectDelay_(options.firstReconnectDelay),
      lifetime_(std::make_shared<HttpRemoteConfigService*>(this))
{
    inFlight_ = InFlightInput::addSource([this]() -> std::size_t {
        // A stream counts as pending until it has opened and while bytes wait unread. An open but
        // idle stream does not count, or input would seem in flight for as long as updates are
        // followed.
        const bool streamPending = streamReply_ && (!streamOpenedAt_ || streamReply_->bytesAvailable() > 0);
        return (fetchReply_ ? 1 : 0) + (streamPending ? 1 : 0);
    });
}

HttpRemoteConfigService::~HttpRemoteConfigService()
{
    // Removed first, since the source reads both transfers through `this`.
    inFlight_.remove();
    discard(fetchReply_);
    discard(streamReply_);
}

std::string HttpRemoteConfigService::defaultStreamAddress(const std::string& address)
{
    QUrl url(QString::fromStdString(address));
    // Trailing slashes go first, so /config and /config/ both give /config/stream, and an empty
    // path gives /stream. A query in the address is kept.
    QString path = url.path();
    while (path.endsWith('/')) path.chop(1);
    url.setPath(path + "/stream");
    return url.toString().toStdString();
}

HttpSession* HttpRemoteConfigService::network()
{
    // A failed attempt leaves this null, so the next request asks for a session again.
    if (!network_) network_ = HttpBackend::newSession();
    return network_.get();
}

void HttpRemoteConfigService::requestDocument(const std::string& validator, AnswerHandler answer)
{
    HttpSession* session = network();
    // The failure is posted, so that the answer does not arrive inside the request, as it would
    // not with a real transfer.
    if (!session) {
        std::weak_ptr<HttpRemoteConfigService*> alive = lifetime_;
        MainQueue::main().post([alive, answer = std::move(answer)] {
            if (alive.expired()) return;
            DocumentAnswer result;
            result.error = HttpBackend::kUnavailable;
            answer(std::move(result));
        });
        return;
    }
    HttpRequest request;
    request.url = address_;
    request.headers.emplace_back("Accept", "application/json");
    // With a validator the service may answer 304 without a body, which is handled below as
    // `NotModified`.
    if (!validator.empty()) request.headers.emplace_back("If-None-Match", validator);
    request.transferTimeoutMilliseconds = static_cast<int>(options_.transferTimeout.count());
    request.redirects = HttpRedirects::Asked;

    fetchReply_ = session->start(request);
    // The handlers capture this plain pointer: a shared one, stored in the transfer's own
    // handlers, would keep the transfer alive for good.
    HttpTransfer* reply = fetchReply_.get();
    auto body = std::make_shared<std::string>();
    auto tooLarge = std::make_shared<bool>(false);
    auto refusal = std::make_shared<std::string>();
    const auto limit = options_.maximumAnswerBytes;
    allowOnlySameOriginRedirects(*reply, refusal);

    // The overall deadline, on the main queue's clock like every other delay.
    std::weak_ptr<HttpRemoteConfigService*> alive = lifetime_;
    // The transfer timeout starts anew with each byte moved, so a service that trickles data would
    // never hit it; this deadline bounds the whole exchange.
    const auto deadline = options_.requestDeadline;
    const TaskId deadlineTask = MainQueue::main().postAfter(deadline, [alive, reply, refusal, deadline] {
        const auto self = alive.lock();
        // The fetch may have finished and another begun; the pointer is compared before it is
        // used.
        if (!self || (*self)->fetchReply_.get() != reply) return;
        *refusal = "no complete answer within " + std::to_string(deadline) + " ms";
        reply->abort();
    });

    // Checks the larger of the announced length and the bytes received. With a limit of 1000, an
    // announced 5000 aborts before any body is read, while an answer that announces nothing is
    // stopped once its body passes 1000.
    auto refuseIfTooLarge = [reply, body, tooLarge, limit](long long announced) {
        if (static_cast<std::size_t>(std::max<long long>(announced, static_cast<long long>(body->size()))) <= limit) {
            return;
        }
        *tooLarge = true;
        reply->abort();
    };
    reply->onResponse = [reply, refuseIfTooLarge] {
        if (const auto length = reply->contentLength()) refuseIfTooLarge(*length);
    };
    reply->onData = [reply, body, tooLarge, refuseIfTooLarge] {
        // After a refusal the remaining bytes are not collected.
        if (*tooLarge) return;
        body->append(reply->readAll());
        refuseIfTooLarge(0);
    };
    reply->onFinished = [this, reply, body, tooLarge, refusal, limit, deadlineTask, answer = std::move(answer)] {
        // Kept until the handler is done: the answer may start the next fetch.
        const auto transfer = std::move(fetchReply_);
        MainQueue::main().cancel(deadlineTask);
        // Picks up bytes that arrived without an `onData` of their own; after an abort there is
        // nothing left to read.
        if (!*tooLarge && reply->isOpen()) body->append(reply->readAll());
        DocumentAnswer result;
        // The order matters: our own aborts also end the transfer as cancelled, so the refusal and
        // the size are checked before `describeFailure`, which would report them as a timeout.
        if (!refusal->empty()) {
            result.error = *refusal;
        } else if (*tooLarge || body->size() > limit) {
            result.error = "the answer is larger than " + std::to_string(limit) + " bytes";
        } else if (reply->status() == 304) {
            result.kind = DocumentAnswer::Kind::NotModified;
        } else if (reply->failure() != HttpFailure::None) {
            result.error = describeFailure(*reply, options_.transferTimeout);
        } else if (const int status = reply->status(); status != 200) {
            // Only 200 carries a document; another success such as 204 is an error here.
            result.error = "the service answered HTTP " + std::to_string(status);
        } else {
            result.kind = DocumentAnswer::Kind::Document;
            result.text = std::move(*body);
            result.validator = reply->header("ETag");
        }
        answer(std::move(result));
    };
}

void HttpRemoteConfigService::startUpdates()
{
    following_ = true;
    // A new generation disowns reconnects still waiting from an earlier round.
    ++followGeneration_;
    reconnectDelay_ = options_.firstReconnectDelay;
    connectStream();
}

void HttpRemoteConfigService::stopUpdates()
{
    following_ = false;
    // Closing the stream runs no handler, so no reconnect follows from it.
    ++followGeneration_;
    closeStream();
}

void HttpRemoteConfigService::closeStream()
{
    discard(streamReply_);
}

void HttpRemoteConfigService::connectStream()
{
    // The old stream goes without its `onFinished`, which would otherwise schedule a second
    // reconnect beside this one.
    closeStream();
    ++streamAttempts_;
    HttpSession* session = network();
    if (!session) return;  // without the network module there is nothing to follow
    HttpRequest request;
    request.url = streamAddress_;
    request.headers = {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    // A stream silent for this long is ended by the transfer timeout and then reopened through
    // `onFinished`.
    request.transferTimeoutMilliseconds = static_cast<int>(options_.streamIdleTimeout.count());
    request.redirects = HttpRedirects::Asked;

    streamReply_ = session->start(request);
    HttpTransfer* reply = streamReply_.get();
    streamOpenedAt_.reset();
    auto parser = std::make_shared<ServerSentEventParser>();
    auto answered = std::make_shared<bool>(false);
    allowOnlySameOriginRedirects(*reply, std::make_shared<std::string>());

    reply->onResponse = [this, reply, answered] {
        // This can run again after a redirect, so the first 200 alone marks the stream as open.
        if (*answered || reply->status() != 200) return;
        *answered = true;
        streamOpenedAt_ = MainQueue::main().clock().monotonicMilliseconds();
        // Opening counts as an update, because a change made while no stream was up was not
        // announced.
        serviceAnnouncedUpdate();
    };
    reply->onData = [this, reply, parser] {
        // Read before the status check, so the body of an error answer is thrown away instead of
        // piling up.
        const std::string bytes = reply->readAll();
        if (reply->status() != 200) return;
        const auto events = parser->feed(bytes);
        if (!events) {
            reply->abort();  // an endless line: drop the stream, it is opened again
            return;
        }
        // Several events in one chunk make a single announcement; their content is not used.
        if (!events->empty()) serviceAnnouncedUpdate();
    };
    reply->onFinished = [this, reply] {
        // Kept until the handler is done.
        std::shared_ptr<HttpTransfer> transfer;
        if (streamReply_.get() == reply) transfer = std::move(streamReply_);
        // Only a stream that stayed up proves the service well: one that answers and
        // closes at once (or sends junk) keeps the back-off growing.
        if (streamOpenedAt_ &&
            MainQueue::main().clock().monotonicMilliseconds() - *streamOpenedAt_ >= options_.healthyStreamDuration) {
            reconnectDelay_ = options_.firstReconnectDelay;
        }
        // Cleared after the duration check that needs it, so the next attempt starts as not yet
        // opened.
        streamOpenedAt_.reset();
        if (following_) scheduleReconnect();
    };
}

void HttpRemoteConfigService::scheduleReconnect()
{
    // The current delay is used before it is doubled: starting at 1000 ms with a maximum of 5000,
    // the waits are 1000, 2000, 4000, 5000 and 5000 again.
    const Milliseconds delay = reconnectDelay_;
    reconnectDelay_ = std::min(reconnectDelay_ * 2, options_.maximumReconnectDelay);
    std::weak_ptr<HttpRemoteConfigService*> alive = lifetime_;
    MainQueue::main().postAfter(delay, [alive, generation = followGeneration_] {
        const auto self = alive.lock();
        // If updates stop and start again during the wait, `following_` is true once more but the
        // generation has risen by two, so this old task does not open a stream beside the new one.
        if (!self || !(*self)->following_ || (*self)->followGeneration_ != generation) return;
        (*self)->connectStream();
    });
}

}  // namespace platform
