#include "Platform/Ads/AdHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>

#include "Platform/Ads/AdUrl.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {
constexpr Milliseconds kPingTimeout = 10'000;

std::string describe(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) return "the ad server answered HTTP " + std::to_string(status);
    return reply.errorString().toStdString();
}
}  // namespace

struct AdHttpClient::Impl {
    QNetworkAccessManager network;
    QObject context;
    std::size_t inFlight = 0;
};

AdHttpClient::AdHttpClient() : impl_(std::make_shared<Impl>())
{
    impl_->network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

AdHttpClient::~AdHttpClient()
{
    // Replies still running are aborted by the manager; their handlers are cut first.
    for (auto* reply : impl_->network.findChildren<QNetworkReply*>()) {
        QObject::disconnect(reply, nullptr, &impl_->context, nullptr);
        reply->abort();
    }
}

std::size_t AdHttpClient::requestsInFlight() const
{
    return impl_->inFlight;
}

void AdHttpClient::get(const std::string& url, std::size_t limit, Milliseconds timeout, Completion completion)
{
    const std::weak_ptr<Impl> weak = impl_;
    if (!isWebAddress(url)) {
        MainQueue::main().post([weak, completion = std::move(completion), url] {
            if (weak.expired()) return;
            AdHttpResponse response;
            response.error = AdError::make(AdErrorCode::InvalidRequest, "only http and https addresses are fetched");
            completion(std::move(response));
        });
        return;
    }

    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setRawHeader("Accept", "application/xml, text/xml, image/svg+xml, image/png, image/jpeg, */*;q=0.1");
    QNetworkReply* reply = impl_->network.get(request);
    ++impl_->inFlight;

    struct State {
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
        bool finished = false;
        TaskId deadline = 0;
    };
    auto state = std::make_shared<State>();
    auto refuseIfTooLarge = [reply, state, limit](qint64 announced) {
        if (static_cast<std::size_t>(std::max<qint64>(announced, state->body.size())) <= limit) return;
        state->tooLarge = true;
        reply->abort();
    };
    state->deadline = MainQueue::main().postAfter(timeout, [reply, state, weak] {
        state->deadline = 0;
        if (state->finished || weak.expired()) return;
        state->timedOut = true;
        reply->abort();
    });

    QObject::connect(reply, &QNetworkReply::metaDataChanged, &impl_->context, [reply, refuseIfTooLarge] {
        const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) refuseIfTooLarge(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &impl_->context, [reply, state, refuseIfTooLarge] {
        if (state->tooLarge) return;
        state->body.append(reply->readAll());
        refuseIfTooLarge(0);
    });
    QObject::connect(
        reply, &QNetworkReply::finished, &impl_->context,
        [reply, state, limit, timeout, weak, completion = std::move(completion)] {
            state->finished = true;
            reply->deleteLater();
            if (state->deadline != 0) MainQueue::main().cancel(state->deadline);
            auto impl = weak.lock();
            if (!impl) return;
            --impl->inFlight;
            if (!state->tooLarge && !state->timedOut && reply->isOpen()) state->body.append(reply->readAll());

            AdHttpResponse response;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (state->timedOut) {
                response.error =
                    AdError::make(AdErrorCode::Timeout, "no complete answer within " + std::to_string(timeout) + " ms");
            } else if (state->tooLarge || static_cast<std::size_t>(state->body.size()) > limit) {
                response.error = AdError::make(AdErrorCode::ServerError,
                                               "the answer is larger than " + std::to_string(limit) + " bytes");
            } else if (reply->error() != QNetworkReply::NoError) {
                response.error = AdError::make(AdErrorCode::NetworkError, describe(*reply));
            } else if (status != 200) {
                response.error =
                    AdError::make(AdErrorCode::NetworkError, "the ad server answered HTTP " + std::to_string(status));
            } else {
                response.ok = true;
                response.body = state->body.toStdString();
                response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
            }
            // Handed on through the queue: the caller never hears back inside Qt's signal.
            MainQueue::main().post([weak, completion, response = std::move(response)]() mutable {
                if (weak.expired()) return;
                completion(std::move(response));
            });
        });
}

void AdHttpClient::ping(const std::string& url)
{
    get(url, 64 * 1024, kPingTimeout, [](AdHttpResponse) {});
}

}  // namespace platform
