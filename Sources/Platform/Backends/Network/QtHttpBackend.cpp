/*
 * Starts HTTP requests through Qt and returns each as an HttpTransfer. The module's entry hands
 * out one backend, whose sessions each own a network manager; start translates the request, sends
 * it and wraps the reply in a QtHttpTransfer.
 */
#include "Platform/Backends/Network/QtHttpBackend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "Platform/Backends/Network/QtHttpTransfer.h"

namespace platform {

namespace {

QNetworkRequest::RedirectPolicy policyOf(HttpRedirects redirects)
{
    switch (redirects) {
        case HttpRedirects::Never:
            return QNetworkRequest::ManualRedirectPolicy;
        case HttpRedirects::Asked:
            // Qt holds each redirect until the reply's redirectAllowed signal, which
            // QtHttpTransfer::allowRedirect emits.
            return QNetworkRequest::UserVerifiedRedirectPolicy;
        case HttpRedirects::NoLessSafe:
            break;
    }
    return QNetworkRequest::NoLessSafeRedirectPolicy;
}

class QtHttpSession final : public HttpSession {
public:
    std::shared_ptr<HttpTransfer> start(const HttpRequest& request) override
    {
        QNetworkRequest qtRequest(QUrl(QString::fromStdString(request.url)));
        for (const auto& [name, value] : request.headers) {
            qtRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        }
        // Zero or a negative value leaves the timeout unset.
        if (request.transferTimeoutMilliseconds > 0) qtRequest.setTransferTimeout(request.transferTimeoutMilliseconds);
        qtRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policyOf(request.redirects));
        // Only an exact "POST" sends the body; every other method string goes out as a GET.
        QNetworkReply* reply = request.method == "POST"
                                   ? network_.post(qtRequest, QByteArray::fromStdString(request.body))
                                   : network_.get(qtRequest);
        auto transfer = std::make_shared<QtHttpTransfer>(reply);
        // Must follow make_shared: the handlers run only while a shared_ptr owns the transfer.
        transfer->connect();
        return transfer;
    }

private:
    // Parent of the replies it creates, so they are deleted with the session and a transfer that
    // outlives it finds its reply_ null.
    QNetworkAccessManager network_;
};

}  // namespace

std::unique_ptr<HttpSession> QtHttpBackend::makeSession()
{
    return std::make_unique<QtHttpSession>();
}

}  // namespace platform

void* zarvish_network_backend(const platform::ModuleHost* host)
{
    if (!host) return nullptr;
    static platform::QtHttpBackend backend;
    // Converted to the interface before it becomes void*, so the receiver must cast back to
    // HttpBackend and not to another type.
    return static_cast<platform::HttpBackend*>(&backend);
}
