#include "Support/LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cctype>
#include <deque>
#include <stdexcept>

namespace testsupport {

namespace {
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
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
}  // namespace

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<QTcpServer>()) {
    if (!server_->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = server_->serverPort();
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] { accept(); });
}

LocalHttpServer::~LocalHttpServer() {
    for (auto& [socket, buffer] : buffers_) {
        QObject::disconnect(socket, nullptr, server_.get(), nullptr);
        socket->abort();
    }
}

void LocalHttpServer::answerWithStatuses(std::vector<int> statuses) {
    auto remaining = std::make_shared<std::deque<int>>(statuses.begin(), statuses.end());
    handler_ = [remaining](const Request&) {
        Response response;
        if (!remaining->empty()) {
            response.status = remaining->front();
            remaining->pop_front();
        }
        return response;
    };
}

std::string LocalHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LocalHttpServer::close() {
    server_->close();
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        buffers_[socket];
        QObject::connect(socket, &QTcpSocket::readyRead, server_.get(), [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, server_.get(), [this, socket] {
            buffers_.erase(socket);
            socket->deleteLater();
        });
        read(socket);
    }
}

void LocalHttpServer::read(QTcpSocket* socket) {
    auto& buffer = buffers_[socket];
    buffer += socket->readAll().toStdString();
    const auto headerEnd = buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return;

    Request request;
    std::string_view head(buffer.data(), headerEnd);
    const auto firstLineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, firstLineEnd);
    const auto space = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', space + 1);
    request.method = std::string(requestLine.substr(0, space));
    request.target = std::string(requestLine.substr(space + 1, secondSpace - space - 1));
    std::string_view rest =
        firstLineEnd == std::string_view::npos ? std::string_view() : head.substr(firstLineEnd + 2);
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        request.headers[lower(std::string(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    }
    std::size_t length = 0;
    if (const auto found = request.headers.find("content-length"); found != request.headers.end()) {
        length = std::stoul(found->second);
    }
    if (buffer.size() < headerEnd + 4 + length) return;
    request.body = buffer.substr(headerEnd + 4, length);
    buffer.clear();

    requests_.push_back(request);
    const Response response = handler_ ? handler_(request) : Response{};
    std::string answer =
        "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : response.headers) {
        answer += name + ": " + value + "\r\n";
        hasType = hasType || lower(name) == "content-type";
    }
    if (!hasType) answer += "Content-Type: application/json\r\n";
    answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    answer += response.body;
    socket->write(answer.data(), static_cast<qint64>(answer.size()));
    socket->disconnectFromHost();
}

}  // namespace testsupport
