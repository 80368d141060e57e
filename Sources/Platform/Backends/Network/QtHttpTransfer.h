#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <map>
#include <memory>

#include "Platform/Networking/HttpBackend.h"

class QTcpSocket;

namespace platform {

// An HttpTransfer on a socket of its own (QSslSocket for https), its answer read by hand
// so that every limit of the request holds while the status line and the headers arrive,
// and so that an abort closes the connection there and then. One request per connection
// ("Connection: close"); bodies by Content-Length, chunked, or up to the close. Build it
// with std::make_shared and call `start`: its handlers keep it alive while they run.
class QtHttpTransfer final : public HttpTransfer, public std::enable_shared_from_this<QtHttpTransfer> {
public:
    explicit QtHttpTransfer(HttpRequest request);
    ~QtHttpTransfer() override;
    QtHttpTransfer(const QtHttpTransfer&) = delete;
    QtHttpTransfer& operator=(const QtHttpTransfer&) = delete;

    // Connects and sends; failures are reported from the event loop, never inside the call.
    void start();
    // Closes the connection without a handler.
    void drop();

    void abort() override;
    [[nodiscard]] std::string readAll() override;
    [[nodiscard]] std::size_t bytesAvailable() const override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] int status() const override { return status_; }
    [[nodiscard]] std::string reasonPhrase() const override { return reason_; }
    [[nodiscard]] std::string header(const std::string& name) const override;
    [[nodiscard]] std::optional<long long> contentLength() const override;
    [[nodiscard]] std::string url() const override { return request_.url; }
    [[nodiscard]] HttpFailure failure() const override { return failure_; }
    [[nodiscard]] std::string errorString() const override { return error_; }

private:
    enum class Phase { Connecting, StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

    template <class... Parameters, class... Arguments>
    void call(const std::function<void(Parameters...)>& handler, Arguments&&... arguments);

    [[nodiscard]] QByteArray requestBytes(const QUrl& url) const;
    void read();
    // Takes one line of the head from `input_`; false when it has not arrived yet.
    bool takeLine(QByteArray& line);
    bool headLine(const QByteArray& line);
    bool bodyBytes();
    void headersDone();
    void complete();
    void fail(HttpFailure failure, std::string error);
    void close();

    // The socket and the timer may be the senders of the signal whose handler lets the
    // transfer go: they are deleted from the event loop.
    struct LaterDeleter {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    HttpRequest request_;
    std::unique_ptr<QTcpSocket, LaterDeleter> socket_;
    std::unique_ptr<QTimer, LaterDeleter> idle_;
    QObject context_;  // the receiver of every connection, cut first when the transfer goes
    Phase phase_ = Phase::Connecting;
    QByteArray input_;  // read from the socket, not yet parsed
    std::string body_;  // parsed, not yet taken
    std::size_t headBytes_ = 0;
    std::size_t headerCount_ = 0;
    int status_ = 0;
    std::string reason_;
    std::multimap<std::string, std::string> headers_;  // names in lower case
    std::optional<long long> contentLength_;
    long long remaining_ = 0;  // of the body or the current chunk
    bool untilClose_ = false;
    bool answered_ = false;
    bool finished_ = false;
    HttpFailure failure_ = HttpFailure::None;
    std::string error_;
};

}  // namespace platform
