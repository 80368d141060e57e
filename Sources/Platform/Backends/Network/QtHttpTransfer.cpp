/*
 * Presents a QNetworkReply as an HttpTransfer. connect routes the reply's signals through call to
 * the handlers, while the other methods query or steer the reply directly. The session's manager
 * may delete the reply first, so those methods test the QPointer and fall back to an empty or zero
 * answer, or to a failure. finished_ tells abort and the destructor whether anything is left to
 * stop.
 */
#include "Platform/Backends/Network/QtHttpTransfer.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace platform {

QtHttpTransfer::QtHttpTransfer(QNetworkReply* reply) : reply_(reply) {}

QtHttpTransfer::~QtHttpTransfer()
{
    if (!reply_) return;
    // Cut before the abort below, which emits finished at once and would otherwise call into a
    // transfer that is being destroyed.
    QObject::disconnect(reply_, nullptr, &context_, nullptr);
    if (!finished_) reply_->abort();
    // Deferred because the transfer may be released from a handler, while the reply is still
    // emitting its signal.
    reply_->deleteLater();
}

template <class... Parameters, class... Arguments>
void QtHttpTransfer::call(const std::function<void(Parameters...)>& handler, Arguments&&... arguments)
{
    // A handler may drop the last reference to the transfer, or replace itself.
    const auto keep = weak_from_this().lock();
    // The lock fails when no shared_ptr owns the transfer, and then no handler runs.
    if (!keep || !handler) return;
    const auto copy = handler;
    copy(arguments...);
}

// Needs a live reply and is meant to be called once: a second call would connect everything again
// and run each handler twice per signal.
void QtHttpTransfer::connect()
{
    QNetworkReply* reply = reply_;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context_, [this] { call(onResponse); });
    QObject::connect(reply, &QNetworkReply::redirected, &context_,
                     [this](const QUrl& target) { call(onRedirect, target.toString().toStdString()); });
    QObject::connect(reply, &QNetworkReply::readyRead, &context_, [this] { call(onData); });
    QObject::connect(reply, &QNetworkReply::finished, &context_, [this] {
        // Set before the handler runs, so an abort from inside onFinished does nothing.
        finished_ = true;
        call(onFinished);
    });
}

void QtHttpTransfer::allowRedirect()
{
    if (reply_) emit reply_->redirectAllowed();
}

void QtHttpTransfer::abort()
{
    // Qt emits finished during the abort, so onFinished can run before this call returns.
    if (reply_ && !finished_) reply_->abort();
}

std::string QtHttpTransfer::readAll()
{
    // Takes the bytes out of the reply: the next call returns only what has arrived since.
    return reply_ ? reply_->readAll().toStdString() : std::string();
}

std::size_t QtHttpTransfer::bytesAvailable() const
{
    return reply_ ? static_cast<std::size_t>(reply_->bytesAvailable()) : 0;
}

bool QtHttpTransfer::isOpen() const
{
    return reply_ && reply_->isOpen();
}

int QtHttpTransfer::status() const
{
    // Also 0 while no status line has arrived, because an invalid QVariant converts to 0.
    return reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

std::string QtHttpTransfer::reasonPhrase() const
{
    return reply_ ? reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString()
                  : std::string();
}

std::string QtHttpTransfer::header(const std::string& name) const
{
    return reply_ ? reply_->rawHeader(QByteArray::fromStdString(name)).toStdString() : std::string();
}

std::optional<long long> QtHttpTransfer::contentLength() const
{
    if (!reply_) return std::nullopt;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Keeps an unknown length apart from a declared length of 0.
    if (!length.isValid()) return std::nullopt;
    return length.toLongLong();
}

std::string QtHttpTransfer::url() const
{
    // This is the URL of the request; the reply's own url() can differ from it.
    return reply_ ? reply_->request().url().toString().toStdString() : std::string();
}

HttpFailure QtHttpTransfer::failure() const
{
    if (!reply_) return HttpFailure::Cancelled;
    switch (reply_->error()) {
        case QNetworkReply::NoError:
            return HttpFailure::None;
        // Qt reports its transfer time-out as a cancelled operation.
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
            return HttpFailure::Cancelled;
        default:
            // HTTP errors land here too: a 404 gives Other, while status() still returns 404.
            return HttpFailure::Other;
    }
}

std::string QtHttpTransfer::errorString() const
{
    return reply_ ? reply_->errorString().toStdString() : std::string("the transfer's session is gone");
}

}  // namespace platform
