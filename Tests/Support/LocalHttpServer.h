#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTcpSocket;

namespace testsupport {

// A small HTTP/1.1 server on 127.0.0.1 (a free port) inside the test process, run by Qt's
// event loop of the main thread (`VirtualMainQueue::runUntil` drives it). It answers each
// request from the handler of its path, records every request, and can hold
// server-sent-events streams open and push to them. Every answer closes its connection.
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;                          // path and query as sent
        std::string path;                            // without the query
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;                            // as announced by Content-Length

        // The header's value, empty when it was not sent.
        [[nodiscard]] std::string header(const std::string& lowerCaseName) const;
    };

    struct Response {
        enum class Kind {
            Answer,  // status, headers and body, then the connection closes
            Stream,  // a 200 text/event-stream answer held open for `push`
            Hold,    // no answer at all: a server that is too slow
        };
        Kind kind = Kind::Answer;
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool announceLength = true;  // false: no Content-Length, the close ends the body

        static Response json(std::string body, std::string etag = {});
        static Response withStatus(int status);
        static Response stream();
        static Response hold();
    };
    using Handler = std::function<Response(const Request&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `path`.
    [[nodiscard]] std::string url(std::string_view path) const;

    // Requests for a path without a handler get 404.
    void setHandler(const std::string& path, Handler handler);
    void setResponse(const std::string& path, Response response);

    [[nodiscard]] const std::vector<Request>& requests() const { return requests_; }
    [[nodiscard]] std::size_t requestCount(std::string_view path) const;
    [[nodiscard]] std::size_t openStreamCount(std::string_view path) const;

    // Writes `text` as it is to every open stream of `path`.
    void push(std::string_view path, std::string_view text);
    // Closes every open stream.
    void dropStreams();
    // Stops listening and closes every connection: the server is down.
    void shutDown();

private:
    struct Connection {
        QByteArray received;
        std::string streamPath;  // set while the connection is an open stream
        bool answered = false;
    };

    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer server_;
    std::uint16_t port_ = 0;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::vector<Request> requests_;
    std::map<QTcpSocket*, Connection> connections_;
};

}  // namespace testsupport
