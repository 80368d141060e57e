#include "Support/HostileHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <stdexcept>

namespace testsupport {

namespace {
// Kept queued in each connection: enough to keep a fast reader busy, little enough that
// the server itself does not grow.
constexpr qint64 kQueuedBytes = 256 * 1024;
}  // namespace

HostileHttpServer::HostileHttpServer(const char* address) : address_(address)
{
    if (!server_.listen(QHostAddress(QString::fromLatin1(address)), 0)) {
        throw std::runtime_error("HostileHttpServer cannot listen: " + server_.errorString().toStdString());
    }
    port_ = server_.serverPort();
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

HostileHttpServer::~HostileHttpServer()
{
    server_.close();
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
    }
}

void HostileHttpServer::answer(std::string head, std::string endless)
{
    head_ = std::move(head);
    endless_ = QByteArray::fromStdString(endless);
}

std::string HostileHttpServer::url(std::string_view path) const
{
    return "http://" + address_ + ":" + std::to_string(port_) + std::string(path);
}

void HostileHttpServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++accepted_;
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            const bool answered = received->contains("\r\n\r\n");
            *received += socket->readAll();
            if (answered || !received->contains("\r\n\r\n")) return;
            socket->write(head_.data(), static_cast<qint64>(head_.size()));
            sent_ += head_.size();
            feed(socket);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            ++closed_;
            socket->deleteLater();
        });
    }
}

void HostileHttpServer::feed(QTcpSocket* socket)
{
    if (endless_.isEmpty() || socket->state() != QAbstractSocket::ConnectedState) return;
    while (socket->bytesToWrite() < kQueuedBytes) {
        socket->write(endless_);
        sent_ += static_cast<std::size_t>(endless_.size());
    }
}

}  // namespace testsupport
