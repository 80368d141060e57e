/*
 * Serves prepared HTTP answers from inside the test process, driven by Qt signals, so nothing
 * moves unless events are handled. accept() enters each socket in connections_, read() gathers its
 * bytes until one whole request is there, and answer() finds the handler by path and then replies,
 * opens an event stream or stays silent. connections_ is the shared state: an entry leaves it when
 * its socket disconnects or the server shuts down, and a non-empty streamPath marks the ones that
 * push() and dropStreams() reach. A connection carries one request only.
 */
#include "Support/LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testsupport {

namespace {
const char* reasonOf(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string lowerCase(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Strips spaces and tabs from both ends and carriage returns from the back, so " 12\r" becomes
// "12".
std::string trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}
}  // namespace

std::string LocalHttpServer::Request::header(const std::string& lowerCaseName) const
{
    // The lookup is exact; it works because read() stores names in lower case, so asking for
    // "Content-Length" finds nothing.
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

LocalHttpServer::Response LocalHttpServer::Response::json(std::string body, std::string etag)
{
    Response response;
    response.headers.emplace_back("Content-Type", "application/json");
    if (!etag.empty()) response.headers.emplace_back("ETag", std::move(etag));
    response.body = std::move(body);
    return response;
}

LocalHttpServer::Response LocalHttpServer::Response::withStatus(int status)
{
    Response response;
    response.status = status;
    return response;
}

LocalHttpServer::Response LocalHttpServer::Response::stream()
{
    Response response;
    response.kind = Kind::Stream;
    return response;
}

LocalHttpServer::Response LocalHttpServer::Response::hold()
{
    Response response;
    response.kind = Kind::Hold;
    return response;
}

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    if (!server_.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("LocalHttpServer cannot listen: " + server_.errorString().toStdString());
    }
    port_ = server_.serverPort();
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

LocalHttpServer::~LocalHttpServer()
{
    shutDown();
}

std::string LocalHttpServer::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LocalHttpServer::setHandler(const std::string& path, Handler handler)
{
    handlers_[path] = std::move(handler);
}

void LocalHttpServer::setResponse(const std::string& path, Response response)
{
    // The lambda keeps its own response and returns a copy per request, so one path can be
    // answered repeatedly.
    setHandler(path, [response = std::move(response)](const Request&) { return response; });
}

std::size_t LocalHttpServer::requestCount(std::string_view path) const
{
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [path](const Request& r) { return r.path == path; }));
}

std::size_t LocalHttpServer::openStreamCount(std::string_view path) const
{
    return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(), [path](const auto& entry) {
        return entry.second.streamPath == path;
    }));
}

void LocalHttpServer::push(std::string_view path, std::string_view text)
{
    for (auto& [socket, connection] : connections_) {
        if (connection.streamPath == path) {
            socket->write(text.data(), static_cast<qint64>(text.size()));
            // Starts sending at once instead of waiting for the next turn of the event loop.
            socket->flush();
        }
    }
}

void LocalHttpServer::dropStreams()
{
    // Sockets are collected first because disconnecting can run the disconnected handler at once,
    // which erases from connections_ and would break a loop over it.
    std::vector<QTcpSocket*> streams;
    for (auto& [socket, connection] : connections_) {
        if (!connection.streamPath.empty()) streams.push_back(socket);
    }
    for (auto* socket : streams) {
        // Cleared before the close completes, so openStreamCount() drops immediately and push() no
        // longer writes here.
        connections_[socket].streamPath.clear();
        socket->disconnectFromHost();
    }
}

void LocalHttpServer::shutDown()
{
    server_.close();
    // Empties the member before any socket is touched, so a second call, such as the destructor's
    // after an explicit shutDown(), finds nothing to close.
    auto connections = std::exchange(connections_, {});
    for (auto& [socket, connection] : connections) {
        // With its signals cut, abort() cannot call back into this server, which may already be in
        // its destructor.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void LocalHttpServer::accept()
{
    // One newConnection signal can stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connections_.emplace(socket, Connection{});
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            connections_.erase(socket);
            // Deletion is deferred because this handler runs inside a signal of the socket itself.
            socket->deleteLater();
        });
    }
}

// Runs for each piece that arrives. TCP may split a request anywhere, so parsing starts again from
// the buffered bytes until the headers and the announced body are complete.
void LocalHttpServer::read(QTcpSocket* socket)
{
    auto& connection = connections_[socket];
    connection.received += socket->readAll();
    // Bytes after the first request are kept but not parsed.
    if (connection.answered) return;
    const auto end = connection.received.indexOf("\r\n\r\n");
    if (end < 0) return;

    const std::string head = connection.received.left(end).toStdString();
    Request request;
    std::size_t lineStart = 0;
    bool first = true;
    // The head has no closing line break, so its last line ends at head.size(); lineStart then
    // moves two past that and the loop stops.
    while (lineStart <= head.size()) {
        auto lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string_view line(head.data() + lineStart, lineEnd - lineStart);
        if (first) {
            // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives the target
            // "/a?x=1" and the path "/a".
            const auto space = line.find(' ');
            const auto secondSpace = line.find(' ', space + 1);
            request.method = std::string(line.substr(0, space));
            request.target = std::string(line.substr(space + 1, secondSpace - space - 1));
            request.path = request.target.substr(0, request.target.find('?'));
            first = false;
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            request.headers[lowerCase(std::string(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
        }
        lineStart = lineEnd + 2;
    }
    const auto length = request.header("content-length");
    // Skips the four characters of the blank line that ends the headers.
    const auto bodyStart = end + 4;
    // Without Content-Length the request counts as complete here and its body stays empty.
    if (!length.empty()) {
        const auto bodyLength = static_cast<qsizetype>(std::stoll(length));
        if (connection.received.size() < bodyStart + bodyLength) return;  // the rest is on its way
        request.body = connection.received.mid(bodyStart, bodyLength).toStdString();
    }
    connection.answered = true;
    // Recorded before the handler runs, so a handler that asks requestCount() finds its own
    // request included.
    requests_.push_back(request);
    answer(socket, request);
}

void LocalHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    const auto handler = handlers_.find(request.path);
    const Response response = handler == handlers_.end() ? Response::withStatus(404) : handler->second(request);
    // The connection stays open and marked as answered, so the client waits until it gives up or
    // the server shuts down.
    if (response.kind == Response::Kind::Hold) return;

    if (response.kind == Response::Kind::Stream) {
        // From here on push() reaches this socket. No length is announced, so the stream lasts
        // until one side closes.
        connections_[socket].streamPath = request.path;
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
            "Connection: close\r\n\r\n");
        socket->flush();
        return;
    }

    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonOf(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
    // A 304 has no body, so it gets neither a length nor the text. When the length is left out on
    // purpose, the close marks the end of the body.
    if (response.announceLength && response.status != 304) {
        text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    text += "Connection: close\r\n\r\n";
    if (response.status != 304) text += response.body;
    socket->write(text.data(), static_cast<qint64>(text.size()));
    // Qt sends the bytes still waiting before it closes, so the answer is not cut short.
    socket->disconnectFromHost();
}

}  // namespace testsupport
