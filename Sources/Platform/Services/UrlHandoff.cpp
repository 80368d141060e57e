#include "Platform/Services/UrlHandoff.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {
constexpr int kClientTimeoutMilliseconds = 5000;
constexpr int kMaximumConnections = 8;

// One line that parses as an absolute URL.
bool isAcceptable(const QByteArray& line) {
    if (line.isEmpty() || line.size() > static_cast<qsizetype>(UrlHandoff::kMaximumUrlLength)) return false;
    for (const char byte : line) {
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) return false;
    }
    const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}
}  // namespace

std::string UrlHandoff::defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty()) application = QStringLiteral("application");
    return QDir(folder).filePath(application + "-url-handoff-" + QString::number(::getuid())).toStdString();
}

bool UrlHandoff::sendToRunningInstance(std::string_view url) {
    return sendToRunningInstance(url, defaultSocketPath(), std::chrono::milliseconds(3000));
}

bool UrlHandoff::sendToRunningInstance(std::string_view url, const std::string& socketPath,
                                       std::chrono::milliseconds timeout) {
    const int milliseconds = static_cast<int>(timeout.count());
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(milliseconds)) return false;
    QByteArray message(url.data(), static_cast<qsizetype>(url.size()));
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(milliseconds)) return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < 16) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(milliseconds)) break;
        answer += socket.readAll();
    }
    return answer == "OK\n";
}

UrlHandoff::UrlHandoff(std::string socketPath)
    : socketPath_(std::move(socketPath)), self_(std::make_shared<UrlHandoff*>(this)) {}

UrlHandoff::~UrlHandoff() {
    if (server_) server_->close();
}

bool UrlHandoff::listen(Receiver receiver) {
    const QString path = QString::fromStdString(socketPath_);
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            Console::print("URL hand-off: another instance listens at " + socketPath_);
            return false;
        }
    }
    // Nobody answers there: what is left is the socket of an instance that ended.
    QLocalServer::removeServer(path);

    receiver_ = std::move(receiver);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaximumConnections);
    if (!server_->listen(path)) {
        Console::print("URL hand-off: cannot listen at " + socketPath_ + ": " +
                       server_->errorString().toStdString());
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    return true;
}

bool UrlHandoff::isListening() const {
    return server_ && server_->isListening();
}

void UrlHandoff::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that says nothing does not hold its connection for ever.
        QTimer::singleShot(kClientTimeoutMilliseconds, socket, [socket] { socket->abort(); });
        read(socket);
    }
}

void UrlHandoff::read(QLocalSocket* socket) {
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    const auto end = received.indexOf('\n');
    if (end < 0 && received.size() <= static_cast<qsizetype>(kMaximumUrlLength)) {
        socket->setProperty("received", received);
        return;
    }
    socket->setProperty("answered", true);
    socket->setProperty("received", QByteArray());
    const QByteArray line = end < 0 ? QByteArray() : received.left(end);
    const bool oneLine = end >= 0 && end == received.size() - 1;
    if (!oneLine || !isAcceptable(line)) {
        Console::print("URL hand-off: refused what another start sent (not one URL of at most " +
                       std::to_string(kMaximumUrlLength) + " bytes)");
        socket->write("NO\n");
        socket->disconnectFromServer();
        return;
    }
    socket->write("OK\n");
    socket->disconnectFromServer();
    MainQueue::main().post([weak = std::weak_ptr<UrlHandoff*>(self_), url = line.toStdString()] {
        const auto self = weak.lock();
        if (self && (*self)->receiver_) (*self)->receiver_(url);
    });
}

}  // namespace platform
