#include "Platform/Services/UrlHandoff.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {
constexpr int kClientTimeoutMilliseconds = 5000;
constexpr int kMaximumConnections = 8;

// One line that parses as an absolute URL.
bool isAcceptable(const QByteArray& line)
{
    if (line.isEmpty() || line.size() > static_cast<qsizetype>(UrlHandoff::kMaximumUrlLength)) return false;
    for (const char byte : line) {
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) return false;
    }
    const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> peerUserId(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}

std::string folderOf(const std::string& socketPath)
{
    // A bare file name has no parent path; its folder is the current one.
    const auto parent = std::filesystem::path(socketPath).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}
}  // namespace

bool UrlHandoff::isPrivateFolder(const std::string& folder, std::string& problem)
{
    // lstat looks at the path itself, so a symbolic link is reported as not being a folder, even
    // when it leads to one.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        problem = folder + " cannot be inspected: " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        problem = folder + " is not a folder";
    } else if (status.st_uid != ::geteuid()) {
        problem = folder + " belongs to user id " + std::to_string(status.st_uid);
    } else if ((status.st_mode & 0077) != 0) {
        problem = folder + " is open to other users";
    } else {
        return true;
    }
    return false;
}

// The sender and the listener meet only if both work out the same path, so the application name
// must be set, and be the same, before either asks for it.
std::string UrlHandoff::defaultSocketPath()
{
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty()) application = QStringLiteral("application");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // A folder of this user's own in the shared temporary folder. If someone else made
        // it first, `listen` and `sendToRunningInstance` find it is not private and refuse.
        folder = QDir(QDir::tempPath()).filePath(application + "-runtime-" + QString::number(::geteuid()));
        ::mkdir(folder.toLocal8Bit().constData(), 0700);
    }
    return QDir(folder).filePath(application + "-url-handoff-" + QString::number(::getuid())).toStdString();
}

bool UrlHandoff::sendToRunningInstance(std::string_view url)
{
    return sendToRunningInstance(url, defaultSocketPath(), std::chrono::milliseconds(3000));
}

bool UrlHandoff::sendToRunningInstance(std::string_view url, const std::string& socketPath,
                                       std::chrono::milliseconds timeout)
{
    const int milliseconds = static_cast<int>(timeout.count());
    if (std::string problem; !isPrivateFolder(folderOf(socketPath), problem)) {
        Console::print("URL hand-off: not handing the link over: " + problem);
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(milliseconds)) return false;
    if (const auto peer = peerUserId(socket.socketDescriptor()); peer != ::geteuid()) {
        Console::print("URL hand-off: not handing the link over: the socket " + socketPath +
                       " is served by another user");
        return false;
    }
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

// `self_` points to this object and is owned by it, so weak copies held by queued work expire when
// the object is destroyed.
UrlHandoff::UrlHandoff(std::string socketPath)
    : socketPath_(std::move(socketPath)), self_(std::make_shared<UrlHandoff*>(this))
{
}

UrlHandoff::~UrlHandoff()
{
    if (server_) server_->close();
}

bool UrlHandoff::listen(Receiver receiver)
{
    const QString path = QString::fromStdString(socketPath_);
    if (std::string problem; !isPrivateFolder(folderOf(socketPath_), problem)) {
        Console::print("URL hand-off: not listening: " + problem);
        return false;
    }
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
        Console::print("URL hand-off: cannot listen at " + socketPath_ + ": " + server_->errorString().toStdString());
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    return true;
}

bool UrlHandoff::isListening() const
{
    return server_ && server_->isListening();
}

void UrlHandoff::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (const auto peer = peerUserId(socket->socketDescriptor()); peer != ::geteuid()) {
            Console::print("URL hand-off: refused a connection from " +
                           (peer ? "user id " + std::to_string(*peer) : std::string("an unknown user")));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that says nothing does not hold its connection for ever.
        QTimer::singleShot(kClientTimeoutMilliseconds, socket, [socket] { socket->abort(); });
        read(socket);
    }
}

void UrlHandoff::read(QLocalSocket* socket)
{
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
