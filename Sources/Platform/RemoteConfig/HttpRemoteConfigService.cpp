#include "Platform/RemoteConfig/HttpRemoteConfigService.h"

#include <QUrl>
#include <algorithm>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Networking/HttpBackend.h"
#include "Platform/Networking/HttpFetch.h"
#include "Platform/Networking/ServerSentEventParser.h"
#include "Platform/RemoteConfig/RemoteConfigDocumentFetch.h"

namespace platform {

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
        const bool streamPending = stream_ && !streamOpenedAt_;
        return (fetch_ ? 1 : 0) + (streamPending ? 1 : 0);
    });
}

HttpRemoteConfigService::~HttpRemoteConfigService()
{
    inFlight_.remove();
    fetch_.reset();
    stream_.reset();
}

std::string HttpRemoteConfigService::defaultStreamAddress(const std::string& address)
{
    QUrl url(QString::fromStdString(address));
    QString path = url.path();
    while (path.endsWith('/')) path.chop(1);
    url.setPath(path + "/stream");
    return url.toString().toStdString();
}

HttpSession* HttpRemoteConfigService::network()
{
    if (!network_) network_ = HttpBackend::newSession();
    return network_.get();
}

void HttpRemoteConfigService::requestDocument(const std::string& validator, AnswerHandler answer)
{
    RemoteConfigDocumentFetch fetch;
    fetch.request.url = address_;
    fetch.validator = validator;
    fetch.transferTimeout = options_.transferTimeout;
    fetch.requestDeadline = options_.requestDeadline;
    fetch.maximumAnswerBytes = options_.maximumAnswerBytes;
    fetch.statusError = [](const HttpFetchResult& reply) {
        return RemoteConfigDocumentFetch::answeredStatus("the service", reply);
    };
    fetch.document = [](std::string& body, std::string&) -> std::optional<std::string> { return std::move(body); };
    // The answer is handled on the queue too (RemoteConfigDocumentClient).
    std::move(fetch).start(network(), std::weak_ptr<HttpRemoteConfigService*>(lifetime_), fetch_, std::move(answer));
}

void HttpRemoteConfigService::startUpdates()
{
    following_ = true;
    ++followGeneration_;
    reconnectDelay_ = options_.firstReconnectDelay;
    connectStream();
}

void HttpRemoteConfigService::stopUpdates()
{
    following_ = false;
    ++followGeneration_;
    closeStream();
}

void HttpRemoteConfigService::closeStream()
{
    stream_.reset();
}

void HttpRemoteConfigService::connectStream()
{
    closeStream();
    ++streamAttempts_;
    HttpSession* session = network();
    if (!session) return;  // without the network module there is nothing to follow
    HttpRequest request;
    request.url = streamAddress_;
    request.headers = {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    request.transferTimeoutMilliseconds = static_cast<int>(options_.streamIdleTimeout.count());
    HttpFetchOptions limits;
    limits.client = "RemoteConfig";
    limits.deadline = 0;
    limits.answerDeadline = options_.requestDeadline;
    limits.maximumBytesPerSecond = options_.maximumStreamBytesPerSecond;
    limits.redirects = HttpRedirectRule::SameOrigin;

    streamOpenedAt_.reset();
    stream_ = HttpFetch::start(*session, std::move(request), limits, [this](HttpFetchResult) {
        // Only a stream that stayed up proves the service well: one that answers and
        // closes at once (or sends junk) keeps the back-off growing.
        if (streamOpenedAt_ &&
            MainQueue::main().clock().monotonicMilliseconds() - *streamOpenedAt_ >= options_.healthyStreamDuration) {
            reconnectDelay_ = options_.firstReconnectDelay;
        }
        streamOpenedAt_.reset();
        MainQueue::main().post([alive = std::weak_ptr<HttpRemoteConfigService*>(lifetime_), stream = stream_.get()] {
            const auto self = alive.lock();
            if (self && (*self)->stream_.get() == stream) (*self)->stream_.reset();
        });
        if (following_) scheduleReconnect();
    });
    HttpFetch& stream = *stream_;
    auto parser = std::make_shared<ServerSentEventParser>();
    stream.onResponse = [this, &stream](int status) {
        if (status != 200) {
            stream.refuse("the update stream answered HTTP " + std::to_string(status));
            return;
        }
        streamOpenedAt_ = MainQueue::main().clock().monotonicMilliseconds();
        serviceAnnouncedUpdate();
    };
    stream.onBody = [this, &stream, parser](std::string bytes) {
        const auto events = parser->feed(bytes);
        if (!events) {
            stream.refuse("an event of the update stream is larger than " +
                          std::to_string(ServerSentEventParser::kMaximumPendingBytes) + " bytes");
            return;
        }
        if (!events->empty()) serviceAnnouncedUpdate();
    };
}

void HttpRemoteConfigService::scheduleReconnect()
{
    const Milliseconds delay = reconnectDelay_;
    reconnectDelay_ = std::min(reconnectDelay_ * 2, options_.maximumReconnectDelay);
    std::weak_ptr<HttpRemoteConfigService*> alive = lifetime_;
    MainQueue::main().postAfter(delay, [alive, generation = followGeneration_] {
        const auto self = alive.lock();
        if (!self || !(*self)->following_ || (*self)->followGeneration_ != generation) return;
        (*self)->connectStream();
    });
}

}  // namespace platform
