#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QTcpSocket;

namespace testsupport {

// An HTTP server on a loopback address that misbehaves on purpose, run by Qt's event loop
// of the main thread. Once a request's head has arrived it writes `head` as it is, then,
// with `endless` set, writes `endless` again and again as fast as the client takes it,
// until the client closes the connection. It counts what it saw, so that a test can tell
// whether a client came at all and whether it let go.
class HostileHttpServer {
public:
    // Listens on `address` ("127.0.0.1", "127.0.0.2", ...) on a free port.
    explicit HostileHttpServer(const char* address = "127.0.0.1");
    ~HostileHttpServer();
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    // What every connection is answered.
    void answer(std::string head, std::string endless = {});

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // "http://ADDRESS:PORT" followed by `path`.
    [[nodiscard]] std::string url(std::string_view path) const;

    [[nodiscard]] std::size_t connectionCount() const { return accepted_; }
    [[nodiscard]] std::size_t openConnectionCount() const { return accepted_ - closed_; }
    // The bytes written to all connections so far.
    [[nodiscard]] std::size_t bytesSent() const { return sent_; }

private:
    void accept();
    void feed(QTcpSocket* socket);

    QTcpServer server_;
    std::string address_;
    std::uint16_t port_ = 0;
    std::string head_;
    QByteArray endless_;
    std::size_t accepted_ = 0;
    std::size_t closed_ = 0;
    std::size_t sent_ = 0;
};

}  // namespace testsupport
