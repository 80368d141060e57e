#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "Platform/Services/HttpBackend.h"

class QNetworkReply;

namespace platform {

// An HttpTransfer on a QNetworkReply. Build it with std::make_shared and call `connect`:
// its handlers keep it alive while they run.
class QtHttpTransfer final : public HttpTransfer, public std::enable_shared_from_this<QtHttpTransfer> {
public:
    explicit QtHttpTransfer(QNetworkReply* reply);
    ~QtHttpTransfer() override;
    QtHttpTransfer(const QtHttpTransfer&) = delete;
    QtHttpTransfer& operator=(const QtHttpTransfer&) = delete;

    // Ties the reply's signals to the handlers.
    void connect();

    void allowRedirect() override;
    void abort() override;
    [[nodiscard]] std::string readAll() override;
    [[nodiscard]] std::size_t bytesAvailable() const override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] int status() const override;
    [[nodiscard]] std::string reasonPhrase() const override;
    [[nodiscard]] std::string header(const std::string& name) const override;
    [[nodiscard]] std::optional<long long> contentLength() const override;
    [[nodiscard]] std::string url() const override;
    [[nodiscard]] HttpFailure failure() const override;
    [[nodiscard]] std::string errorString() const override;

private:
    template <class... Parameters, class... Arguments>
    void call(const std::function<void(Parameters...)>& handler, Arguments&&... arguments);

    // Gone with its session's manager, which deletes its replies.
    QPointer<QNetworkReply> reply_;
    QObject context_;  // the receiver of every connection, cut first when the transfer goes
    bool finished_ = false;
};

}  // namespace platform
