#include "Platform/Desktop/UrlHandoff.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {
constexpr int kClientTimeoutMilliseconds = 5000;
constexpr int kMaximumConnections = 8;
// 64 bits of the data folder's hash: enough that two folders of one user never meet.
constexpr qsizetype kSocketNameHashDigits = 16;

// One line that parses as an absolute URL.
bool isAcceptable(const std::string& line)
{
    if (line.empty() || line.size() > UrlHandoff::kMaximumUrlLength) return false;
    for (const char byte : line) {
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) return false;
    }
    const QUrl url(QString::fromStdString(line), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// The address of the socket at `path`; false when the path does not fit.
bool socketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Visible ASCII without spaces, as activation tokens and startup ids are.
bool isToken(std::string_view text)
{
    if (text.empty() || text.size() > UrlHandoff::kMaximumTokenLength) return false;
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte > 0x20 && byte < 0x7f; });
}

// A stream socket connected to `path` within `timeout`, or -1.
int connectTo(const std::string& path, std::chrono::milliseconds timeout)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) return -1;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return socket;
        // A listener whose queue is full refuses for now: asked again until the deadline.
        if ((errno != EAGAIN && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) break;
        ::poll(nullptr, 0, 10);
    }
    ::close(socket);
    return -1;
}

// Waits until `socket` is ready for `events` or `deadline` passes.
bool waitFor(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return false;
        pollfd ready{socket, events, 0};
        const int result = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (result > 0) return true;
        if (result == 0 || errno != EINTR) return false;
    }
}

// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> peerUserId(int descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}

std::string folderOf(const std::string& socketPath)
{
    const auto parent = std::filesystem::path(socketPath).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}
}  // namespace

bool UrlHandoff::isPrivateFolder(const std::string& folder, std::string& problem)
{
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
    std::error_code error;
    auto dataFolder = std::filesystem::weakly_canonical(AppPaths::dataDirectory(), error);
    if (error) dataFolder = std::filesystem::absolute(AppPaths::dataDirectory(), error).lexically_normal();
    // "DIR/" is DIR.
    if (!dataFolder.has_filename() && dataFolder.has_relative_path()) dataFolder = dataFolder.parent_path();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(dataFolder.string()), QCryptographicHash::Sha256);
    return QDir(folder)
        .filePath(application + "-url-handoff-" + QString::fromLatin1(digest.toHex().left(kSocketNameHashDigits)))
        .toStdString();
}

std::string UrlHandoff::activationTokenOfThisStart()
{
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = std::getenv(name);
        if (value && isToken(value)) return value;
    }
    return {};
}

bool UrlHandoff::sendToRunningInstance(std::string_view url)
{
    return sendToRunningInstance(url, defaultSocketPath(), std::chrono::milliseconds(3000),
                                 activationTokenOfThisStart());
}

bool UrlHandoff::sendToRunningInstance(std::string_view url, const std::string& socketPath,
                                       std::chrono::milliseconds timeout, std::string_view activationToken)
{
    if (std::string problem; !isPrivateFolder(folderOf(socketPath), problem)) {
        Console::print("URL hand-off: not handing the link over: " + problem);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int socket = connectTo(socketPath, timeout);
    if (socket < 0) return false;
    const auto finish = [socket](bool taken) {
        ::close(socket);
        return taken;
    };
    if (const auto peer = peerUserId(socket); peer != ::geteuid()) {
        Console::print("URL hand-off: not handing the link over: the socket " + socketPath +
                       " is served by another user");
        return finish(false);
    }
    std::string message(url);
    if (isToken(activationToken)) {
        message += ' ';
        message += activationToken;
    }
    message += '\n';
    for (std::size_t sent = 0; sent < message.size();) {
        if (!waitFor(socket, POLLOUT, deadline)) return finish(false);
        const ssize_t written = ::send(socket, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno != EAGAIN && errno != EINTR) return finish(false);
        if (written > 0) sent += static_cast<std::size_t>(written);
    }
    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < 16) {
        if (!waitFor(socket, POLLIN, deadline)) break;
        char buffer[16];
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) break;
        if (count > 0) answer.append(buffer, static_cast<std::size_t>(count));
    }
    return finish(answer == "OK\n");
}

struct UrlHandoff::Notifier : QSocketNotifier {
    explicit Notifier(int socket) : QSocketNotifier(socket, QSocketNotifier::Read) {}
};

// One accepted connection of another start.
struct UrlHandoff::Connection {
    int socket = -1;
    std::unique_ptr<Notifier> notifier;
    TaskId timeout = 0;
    std::string received;
    bool answered = false;
};

UrlHandoff::UrlHandoff(std::string socketPath)
    : socketPath_(std::move(socketPath)), self_(std::make_shared<UrlHandoff*>(this))
{
}

UrlHandoff::~UrlHandoff()
{
    for (auto& connection : connections_) {
        connection->notifier.reset();
        MainQueue::main().cancel(connection->timeout);
        ::close(connection->socket);
    }
    retired_.clear();
    if (listener_ >= 0) {
        listenerNotifier_.reset();
        ::close(listener_);
        ::unlink(socketPath_.c_str());
    }
}

bool UrlHandoff::listen(Receiver receiver)
{
    return listen(LinkReceiver([receiver = std::move(receiver)](const std::string& url, const std::string&) {
        if (receiver) receiver(url);
    }));
}

bool UrlHandoff::listen(LinkReceiver receiver)
{
    if (std::string problem; !isPrivateFolder(folderOf(socketPath_), problem)) {
        Console::print("URL hand-off: not listening: " + problem);
        return false;
    }
    if (const int probe = connectTo(socketPath_, std::chrono::milliseconds(500)); probe >= 0) {
        ::close(probe);
        Console::print("URL hand-off: another instance listens at " + socketPath_);
        return false;
    }
    // Nobody answers there: what is left is the socket of an instance that ended.
    ::unlink(socketPath_.c_str());

    sockaddr_un address;
    const auto fail = [this](const std::string& why) {
        Console::print("URL hand-off: cannot listen at " + socketPath_ + ": " + why);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return false;
    };
    if (!socketAddress(socketPath_, address)) return fail("the path is too long for a socket");
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) return fail(std::strerror(errno));
    // Made private before it can be reached: only this user may connect.
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int bindError = errno;
    ::umask(mask);
    if (!bound) return fail(std::strerror(bindError));
    if (::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(listener_, kMaximumConnections) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(socketPath_.c_str());
        return fail(why);
    }
    receiver_ = std::move(receiver);
    listenerNotifier_ = std::make_unique<Notifier>(listener_);
    QObject::connect(listenerNotifier_.get(), &QSocketNotifier::activated, listenerNotifier_.get(),
                     [this] { accept(); });
    return true;
}

bool UrlHandoff::isListening() const
{
    return listener_ >= 0;
}

void UrlHandoff::accept()
{
    retired_.clear();
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none waiting (or no descriptor left: the next notification retries)
        }
        if (const auto peer = peerUserId(socket); peer != ::geteuid()) {
            Console::print("URL hand-off: refused a connection from " +
                           (peer ? "user id " + std::to_string(*peer) : std::string("an unknown user")));
            ::close(socket);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        Connection* accepted = connection.get();
        accepted->socket = socket;
        accepted->notifier = std::make_unique<Notifier>(socket);
        QObject::connect(accepted->notifier.get(), &QSocketNotifier::activated, accepted->notifier.get(),
                         [this, accepted] { read(*accepted); });
        // A client that says nothing does not hold its connection for ever.
        accepted->timeout = MainQueue::main().postAfter(kClientTimeoutMilliseconds, [this, accepted] {
            accepted->timeout = 0;
            close(*accepted);
        });
        connections_.push_back(std::move(connection));
        read(*accepted);
    }
}

// The connection's handlers may be running: it is kept, silent, until the next accept.
void UrlHandoff::close(Connection& connection)
{
    ::close(connection.socket);
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [&](const auto& held) { return held.get() == &connection; });
    if (found == connections_.end()) return;
    (*found)->notifier->setEnabled(false);
    MainQueue::main().cancel((*found)->timeout);
    retired_.push_back(std::move(*found));
    connections_.erase(found);
}

void UrlHandoff::read(Connection& connection)
{
    bool ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::recv(connection.socket, buffer, sizeof buffer, 0);
        if (count > 0) {
            if (!connection.answered) connection.received.append(buffer, static_cast<std::size_t>(count));
            if (connection.received.size() > kMaximumUrlLength + kMaximumTokenLength + 2) break;
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        ended = count == 0 || errno != EAGAIN;
        break;
    }
    if (connection.answered) {
        if (ended) close(connection);
        return;
    }
    const auto end = connection.received.find('\n');
    if (end == std::string::npos && connection.received.size() <= kMaximumUrlLength + kMaximumTokenLength + 1) {
        if (ended) close(connection);  // gone without a line: nothing to answer
        return;
    }

    connection.answered = true;
    const std::string received = std::move(connection.received);
    std::string line = end == std::string::npos ? std::string() : received.substr(0, end);
    std::string token;
    // A URL holds no space: one splits off the activation token.
    if (const auto space = line.find(' '); space != std::string::npos) {
        token = line.substr(space + 1);
        line.resize(space);
        if (!isToken(token)) line.clear();
    }
    const bool oneLine = end != std::string::npos && end == received.size() - 1;
    const bool accepted = oneLine && isAcceptable(line);
    if (!accepted) {
        Console::print("URL hand-off: refused what another start sent (not one URL of at most " +
                       std::to_string(kMaximumUrlLength) + " bytes)");
    }
    const char* answer = accepted ? "OK\n" : "NO\n";
    (void)::send(connection.socket, answer, 3, MSG_NOSIGNAL);
    close(connection);
    if (!accepted) return;
    MainQueue::main().post([weak = std::weak_ptr<UrlHandoff*>(self_), line, token] {
        const auto self = weak.lock();
        if (self && (*self)->receiver_) (*self)->receiver_(line, token);
    });
}

}  // namespace platform
