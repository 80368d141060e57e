#include "Platform/Services/HttpRemoteConfigService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Services/ServerSentEventParser.h"

namespace platform {

namespace {
int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

std::string describeFailure(const QNetworkReply& reply, std::chrono::milliseconds timeout)
{
    if (const int status = statusOf(reply); status >= 400) {
        const auto reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
        return "the service answered HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
    }
    // Qt reports its transfer time-out as a cancelled operation; this client cancels
    // nothing else without saying why.
    if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError) {
        return "no answer within " + std::to_string(timeout.count()) + " ms";
    }
    return reply.errorString().toStdString();
}

// Redirects stay with the origin that was asked: another host could answer anything.
void allowOnlySameOriginRedirects(QNetworkReply* reply, QObject* context, std::shared_ptr<std::string> refusal)
{
    QObject::connect(reply, &QNetworkReply::redirected, context, [reply, refusal](const QUrl& target) {
        const QUrl origin = reply->request().url();
        if (target.scheme() == origin.scheme() && target.host() == origin.host() &&
            target.port(-1) == origin.port(-1)) {
            emit reply->redirectAllowed();
            return;
        }
        *refusal = "the service redirected to another origin (" + target.scheme().toStdString() + "://" +
                   target.host().toStdString() + "), which is not followed";
        reply->abort();
    });
}

void discard(QNetworkReply*& reply, QObject* context)
{
    if (!reply) return;
    QObject::disconnect(reply, nullptr, context, nullptr);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}
}  // namespace

HttpRemoteConfigService::HttpRemoteConfigService(std::string address, std::string streamAddress,
                                                 std::optional<std::filesystem::path> cacheFile,
                                                 HttpRemoteConfigServiceOptions options)
    : RemoteConfigDocumentClient(address, std::move(cacheFile)),
      address_(std::move(address)),
      streamAddress_(std::move(streamAddress)),
      options_(options),
      network_(std::make_unique<QNetworkAccessManager>()),
      context_(std::make_unique<QObject>()),
      reconnectDelay_(options.firstReconnectDelay),
      lifetime_(std::make_shared<HttpRemoteConfigService*>(this))
{
    network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    inFlight_ = InFlightInput::addSource([this]() -> std::size_t {
        const bool streamPending = streamReply_ && (!streamOpenedAt_ || streamReply_->bytesAvailable() > 0);
        return (fetchReply_ ? 1 : 0) + (streamPending ? 1 : 0);
    });
}

HttpRemoteConfigService::~HttpRemoteConfigService()
{
    inFlight_.remove();
    discard(fetchReply_, context_.get());
    discard(streamReply_, context_.get());
}

std::string HttpRemoteConfigService::defaultStreamAddress(const std::string& address)
{
    QUrl url(QString::fromStdString(address));
    QString path = url.path();
    while (path.endsWith('/')) path.chop(1);
    url.setPath(path + "/stream");
    return url.toString().toStdString();
}

void HttpRemoteConfigService::requestDocument(const std::string& validator, AnswerHandler answer)
{
    QNetworkRequest request(QUrl(QString::fromStdString(address_)));
    request.setRawHeader("Accept", "application/json");
    if (!validator.empty()) request.setRawHeader("If-None-Match", QByteArray::fromStdString(validator));
    request.setTransferTimeout(static_cast<int>(options_.transferTimeout.count()));

    QNetworkReply* reply = network_->get(request);
    fetchReply_ = reply;
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    auto refusal = std::make_shared<std::string>();
    const auto limit = options_.maximumAnswerBytes;
    allowOnlySameOriginRedirects(reply, context_.get(), refusal);

    // The overall deadline, on the main queue's clock like every other delay.
    std::weak_ptr<HttpRemoteConfigService*> alive = lifetime_;
    const auto deadline = options_.requestDeadline;
    const TaskId deadlineTask = MainQueue::main().postAfter(deadline, [alive, reply, refusal, deadline] {
        const auto self = alive.lock();
        if (!self || (*self)->fetchReply_ != reply) return;
        *refusal = "no complete answer within " + std::to_string(deadline) + " ms";
        reply->abort();
    });

    auto refuseIfTooLarge = [reply, body, tooLarge, limit](qint64 announced) {
        if (static_cast<std::size_t>(std::max<qint64>(announced, body->size())) <= limit) return;
        *tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context_.get(), [reply, refuseIfTooLarge] {
        const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) refuseIfTooLarge(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context_.get(), [reply, body, tooLarge, refuseIfTooLarge] {
        if (*tooLarge) return;
        body->append(reply->readAll());
        refuseIfTooLarge(0);
    });
    QObject::connect(reply, &QNetworkReply::finished, context_.get(),
                     [this, reply, body, tooLarge, refusal, limit, deadlineTask, answer = std::move(answer)] {
                         fetchReply_ = nullptr;
                         MainQueue::main().cancel(deadlineTask);
                         reply->deleteLater();
                         if (!*tooLarge && reply->isOpen()) body->append(reply->readAll());
                         DocumentAnswer result;
                         if (!refusal->empty()) {
                             result.error = *refusal;
                         } else if (*tooLarge || static_cast<std::size_t>(body->size()) > limit) {
                             result.error = "the answer is larger than " + std::to_string(limit) + " bytes";
                         } else if (statusOf(*reply) == 304) {
                             result.kind = DocumentAnswer::Kind::NotModified;
                         } else if (reply->error() != QNetworkReply::NoError) {
                             result.error = describeFailure(*reply, options_.transferTimeout);
                         } else if (const int status = statusOf(*reply); status != 200) {
                             result.error = "the service answered HTTP " + std::to_string(status);
                         } else {
                             result.kind = DocumentAnswer::Kind::Document;
                             result.text = body->toStdString();
                             result.validator = reply->rawHeader("ETag").toStdString();
                         }
                         answer(std::move(result));
                     });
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
    discard(streamReply_, context_.get());
}

void HttpRemoteConfigService::connectStream()
{
    closeStream();
    ++streamAttempts_;
    QNetworkRequest request(QUrl(QString::fromStdString(streamAddress_)));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setTransferTimeout(static_cast<int>(options_.streamIdleTimeout.count()));

    QNetworkReply* reply = network_->get(request);
    streamReply_ = reply;
    streamOpenedAt_.reset();
    auto parser = std::make_shared<ServerSentEventParser>();
    auto answered = std::make_shared<bool>(false);
    allowOnlySameOriginRedirects(reply, context_.get(), std::make_shared<std::string>());

    QObject::connect(reply, &QNetworkReply::metaDataChanged, context_.get(), [this, reply, answered] {
        if (*answered || statusOf(*reply) != 200) return;
        *answered = true;
        streamOpenedAt_ = MainQueue::main().clock().monotonicMilliseconds();
        serviceAnnouncedUpdate();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context_.get(), [this, reply, parser] {
        const QByteArray bytes = reply->readAll();
        if (statusOf(*reply) != 200) return;
        const auto events = parser->feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!events) {
            reply->abort();  // an endless line: drop the stream, it is opened again
            return;
        }
        if (!events->empty()) serviceAnnouncedUpdate();
    });
    QObject::connect(reply, &QNetworkReply::finished, context_.get(), [this, reply] {
        if (streamReply_ == reply) streamReply_ = nullptr;
        reply->deleteLater();
        // Only a stream that stayed up proves the service well: one that answers and
        // closes at once (or sends junk) keeps the back-off growing.
        if (streamOpenedAt_ &&
            MainQueue::main().clock().monotonicMilliseconds() - *streamOpenedAt_ >= options_.healthyStreamDuration) {
            reconnectDelay_ = options_.firstReconnectDelay;
        }
        streamOpenedAt_.reset();
        if (following_) scheduleReconnect();
    });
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
