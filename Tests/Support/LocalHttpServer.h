#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// A small HTTP/1.1 server on 127.0.0.1 for tests, on a free port, served from the Qt event
// loop of the test's thread (`VirtualMainQueue::runUntil` turns it). Every connection
// carries one request and is closed after the answer.
class LocalHttpServer {
  public:
    struct Request {
        std::string method;
        std::string target;                          // path and query, as sent
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    struct Response {
        int status = 200;
        std::string body;
        std::map<std::string, std::string> headers;
    };
    using Handler = std::function<Response(const Request&)>;

    // Starts listening; the handler answers 200 with an empty body until one is set.
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Answers the next requests with these statuses in turn, then 200.
    void answerWithStatuses(std::vector<int> statuses);

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(std::string_view path = "/") const;

    // The requests received so far, in order of arrival.
    [[nodiscard]] const std::vector<Request>& requests() const { return requests_; }

    // Stops listening: later connections are refused, as by a server that is down.
    void close();

  private:
    void accept();
    void read(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> server_;
    std::uint16_t port_ = 0;
    Handler handler_;
    std::vector<Request> requests_;
    std::map<QTcpSocket*, std::string> buffers_;
};

}  // namespace testsupport
