#include "Platform/Backends/Party/QtPartyServer.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QThread>
#include <QWebSocket>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr const char* kStyleSheetName = "party.css";
constexpr const char* kScriptName = "party.js";
constexpr const char* kLiveName = "live";
// How long a phone must stay within its rate before a new flood gets a line of its own.
constexpr qint64 kFloodQuietMilliseconds = 1000;

// 128 bits from the system's cryptographic source, as 32 hex digits.
QByteArray newCode()
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(const QByteArray& left, const QByteArray& right)
{
    if (left.size() != right.size()) return false;
    unsigned char difference = 0;
    for (qsizetype index = 0; index < left.size(); ++index) {
        difference |= static_cast<unsigned char>(left[index] ^ right[index]);
    }
    return difference == 0;
}

// The rank of a private IPv4 address (RFC 1918) among the ones a phone on the same
// network would most likely reach, lower first; nothing for other addresses.
std::optional<int> privateRank(const QHostAddress& address)
{
    bool isIpv4 = false;
    const quint32 value = address.toIPv4Address(&isIpv4);
    if (!isIpv4) return std::nullopt;
    if ((value >> 16) == 0xC0A8) return 0;         // 192.168.0.0/16
    if ((value >> 24) == 0x0A) return 1;           // 10.0.0.0/8
    if ((value >> 20) == (0xAC10 >> 4)) return 2;  // 172.16.0.0/12
    return std::nullopt;
}

// The machine's local-network addresses, those of Wi-Fi and Ethernet interfaces first.
std::vector<QHostAddress> localNetworkAddresses()
{
    std::vector<std::pair<int, QHostAddress>> ranked;
    for (const auto& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const auto type = interface.type();
        const int typeRank = type == QNetworkInterface::Wifi ? 0 : (type == QNetworkInterface::Ethernet ? 1 : 2);
        for (const auto& entry : interface.addressEntries()) {
            if (const auto rank = privateRank(entry.ip())) ranked.emplace_back(typeRank * 10 + *rank, entry.ip());
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QHostAddress> addresses;
    for (const auto& [rank, address] : ranked) addresses.push_back(address);
    return addresses;
}

class HttpServer;

}  // namespace

// Everything of the server that lives on its thread. Made on the main thread, used only
// on the server's thread between `listen` and `close`, and destroyed on the main thread
// once that thread has ended.
class QtPartyServer::Worker {
public:
    using Post = void (*)(std::function<void()> task);

    Worker(PartyServerOptions options, Post post, std::weak_ptr<Link> link)
        : options_(std::move(options)), post_(post), link_(std::move(link)), code_(newCode())
    {
        clock_.start();
    }

    QObject context;

    // Answers the page's addresses; `problems` gets a line for each address that failed.
    std::vector<std::string> listen(std::vector<std::string>& problems);
    void close();
    void broadcast(const QString& message);
    void send(PhoneId phone, const QString& message);
    void serve(const QHttpServerRequest& request, QTcpSocket* socket, QHttpServerResponder responder);

private:
    struct Phone {
        QWebSocket* socket = nullptr;
        double tokens = 0;
        qint64 refilledAt = 0;
        // When a message of the phone was last dropped, -1 for never.
        qint64 droppedAt = -1;
    };

    void admitWebSockets();
    void admit(QWebSocket* socket);
    void refuse(QWebSocket* socket, const QString& reason);
    void receive(PhoneId phone, const QString& message);
    bool takeToken(Phone& phone);
    void remove(PhoneId phone);
    void notify(std::string line);
    void reportPhones();
    [[nodiscard]] QByteArray prefix() const { return "/" + code_ + "/"; }

    PartyServerOptions options_;
    Post post_;
    std::weak_ptr<Link> link_;
    QByteArray code_;
    QElapsedTimer clock_;
    std::unique_ptr<HttpServer> http_;
    QSet<QByteArray> hosts_;
    QSet<QString> origins_;
    QByteArray contentSecurityPolicy_;
    std::map<PhoneId, Phone> phones_;
    PhoneId nextPhone_ = 1;
    QString lastBroadcast_;
};

namespace {

// Hands every request to the worker; WebSocket upgrades go to the worker through
// `newWebSocketConnection`, outside `handleRequest`.
class HttpServer final : public QAbstractHttpServer {
public:
    using Serve = std::function<void(const QHttpServerRequest&, QTcpSocket*, QHttpServerResponder)>;
    explicit HttpServer(Serve serve) : serve_(std::move(serve)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        serve_(request, socket, makeResponder(request, socket));
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    Serve serve_;
};

}  // namespace

std::vector<std::string> QtPartyServer::Worker::listen(std::vector<std::string>& problems)
{
    http_ = std::make_unique<HttpServer>(
        [this](const QHttpServerRequest& request, QTcpSocket* socket, QHttpServerResponder responder) {
            serve(request, socket, std::move(responder));
        });
    QObject::connect(http_.get(), &QAbstractHttpServer::newWebSocketConnection, http_.get(),
                     [this] { admitWebSockets(); });

    auto candidates = localNetworkAddresses();
    candidates.push_back(QHostAddress(QHostAddress::LocalHost));
    auto port = static_cast<quint16>(options_.port);
    std::vector<std::string> addresses;
    QByteArray sockets;
    for (const auto& address : candidates) {
        auto* tcp = new QTcpServer(http_.get());
        if (!tcp->listen(address, port)) {
            problems.push_back("Party: cannot listen on " + address.toString().toStdString() + ":" +
                               std::to_string(port) + ": " + tcp->errorString().toStdString());
            delete tcp;
            continue;
        }
        port = tcp->serverPort();
        http_->bind(tcp);
        const QByteArray host = address.toString().toUtf8() + ":" + QByteArray::number(port);
        hosts_.insert(host);
        origins_.insert(QString::fromUtf8("http://" + host));
        sockets += " ws://" + host;
        addresses.push_back(("http://" + host + prefix()).toStdString());
    }
    contentSecurityPolicy_ = "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'" + sockets +
                             "; img-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    if (addresses.empty()) http_.reset();
    return addresses;
}

void QtPartyServer::Worker::close()
{
    // Taken out first: closing a socket may report its disconnection at once.
    const auto leaving = std::exchange(phones_, {});
    for (const auto& [id, phone] : leaving) {
        QObject::disconnect(phone.socket, nullptr, nullptr, nullptr);
        phone.socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("closed"));
        phone.socket->flush();
        delete phone.socket;
    }
    // Closes the listening sockets and the connections still open.
    http_.reset();
}

void QtPartyServer::Worker::serve(const QHttpServerRequest& request, QTcpSocket* socket, QHttpServerResponder responder)
{
    using Status = QHttpServerResponder::StatusCode;
    const auto answer = [&](const QByteArray& body, const QByteArray& type, Status status) {
        responder.write(body,
                        {{"Content-Type", type},
                         {"Content-Security-Policy", contentSecurityPolicy_},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Referrer-Policy", "no-referrer"},
                         {"X-Frame-Options", "DENY"},
                         {"Cache-Control", "no-store"}},
                        status);
    };
    // A Host that is not one of ours is a page of another site reaching here by a name of
    // its own (DNS rebinding): refused before anything else.
    if (!hosts_.contains(request.value("host"))) {
        answer("Forbidden\n", "text/plain; charset=utf-8", Status::Forbidden);
        return;
    }
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    const QByteArray expected = prefix();
    // A WebSocket handshake comes here before the server upgrades the connection: one
    // without the code or from another Origin is refused before the handshake is answered.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        if (sameSecret(path, expected + kLiveName) && origins_.contains(QString::fromUtf8(request.value("origin")))) {
            return;
        }
        answer("Forbidden\n", "text/plain; charset=utf-8", Status::Forbidden);
        socket->disconnectFromHost();
        return;
    }
    if (!sameSecret(path.left(expected.size()), expected)) {
        answer("This party link is not valid (any more). Scan the code on the big screen again.\n",
               "text/plain; charset=utf-8", Status::NotFound);
        return;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        answer("Method not allowed\n", "text/plain; charset=utf-8", Status::MethodNotAllowed);
        return;
    }
    const QByteArray name = path.mid(expected.size());
    if (name.isEmpty()) {
        answer(QByteArray::fromStdString(options_.page), "text/html; charset=utf-8", Status::Ok);
    } else if (name == kStyleSheetName) {
        answer(QByteArray::fromStdString(options_.styleSheet), "text/css; charset=utf-8", Status::Ok);
    } else if (name == kScriptName) {
        answer(QByteArray::fromStdString(options_.script), "text/javascript; charset=utf-8", Status::Ok);
    } else {
        answer("Not found\n", "text/plain; charset=utf-8", Status::NotFound);
    }
}

void QtPartyServer::Worker::admitWebSockets()
{
    while (http_ && http_->hasPendingWebSocketConnections()) {
        admit(http_->nextPendingWebSocketConnection().release());
    }
}

void QtPartyServer::Worker::admit(QWebSocket* socket)
{
    socket->setParent(http_.get());
    // `serve` saw this handshake first; the same checks again on what the socket was opened
    // with keep a refused one out should the server ever upgrade without asking it.
    const QUrl url = socket->requestUrl();
    const QByteArray host = url.host().toUtf8() + ":" + QByteArray::number(url.port(80));
    const bool hasCode = sameSecret(url.path(QUrl::FullyEncoded).toUtf8(), prefix() + kLiveName);
    if (!hasCode || !hosts_.contains(host) || !origins_.contains(socket->origin())) {
        refuse(socket, QStringLiteral("refused"));
        return;
    }
    if (phones_.size() >= options_.maximumPhones) {
        notify("Party: a phone was turned away: " + std::to_string(options_.maximumPhones) + " phones have joined");
        refuse(socket, QStringLiteral("full"));
        return;
    }
    socket->setMaxAllowedIncomingFrameSize(options_.maximumMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(options_.maximumMessageBytes);
    const PhoneId id = nextPhone_++;
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                     [this, id](const QString& message) { receive(id, message); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                     [this, id](const QByteArray&) { receive(id, QString()); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this, id] { remove(id); });
    phones_[id] = Phone{socket, static_cast<double>(options_.messageBurst), clock_.elapsed(), -1};
    if (!lastBroadcast_.isEmpty()) socket->sendTextMessage(lastBroadcast_);
    reportPhones();
}

void QtPartyServer::Worker::refuse(QWebSocket* socket, const QString& reason)
{
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
}

void QtPartyServer::Worker::receive(PhoneId id, const QString& message)
{
    const auto found = phones_.find(id);
    if (found == phones_.end()) return;
    if (!takeToken(found->second)) return;
    // A binary message counts against the rate and is not read.
    if (message.isEmpty()) return;
    post_([link = link_, id, text = message.toStdString()] {
        const auto alive = link.lock();
        if (alive && alive->server->onMessage) alive->server->onMessage(id, text);
    });
}

bool QtPartyServer::Worker::takeToken(Phone& phone)
{
    const qint64 now = clock_.elapsed();
    phone.tokens = std::min<double>(options_.messageBurst,
                                    phone.tokens + (now - phone.refilledAt) * options_.messagesPerSecond / 1000.0);
    phone.refilledAt = now;
    if (phone.tokens >= 1) {
        phone.tokens -= 1;
        return true;
    }
    if (phone.droppedAt < 0 || now - phone.droppedAt > kFloodQuietMilliseconds) {
        notify("Party: a phone sends more than " + std::to_string(options_.messagesPerSecond) +
               " messages a second; the rest are dropped");
    }
    phone.droppedAt = now;
    return false;
}

void QtPartyServer::Worker::remove(PhoneId id)
{
    const auto found = phones_.find(id);
    if (found == phones_.end()) return;
    found->second.socket->deleteLater();
    phones_.erase(found);
    reportPhones();
}

void QtPartyServer::Worker::broadcast(const QString& message)
{
    lastBroadcast_ = message;
    for (auto& [id, phone] : phones_) phone.socket->sendTextMessage(message);
}

void QtPartyServer::Worker::send(PhoneId id, const QString& message)
{
    if (const auto found = phones_.find(id); found != phones_.end()) found->second.socket->sendTextMessage(message);
}

void QtPartyServer::Worker::notify(std::string line)
{
    post_([link = link_, line = std::move(line)] {
        const auto alive = link.lock();
        if (alive && alive->server->onNotice) alive->server->onNotice(line);
    });
}

void QtPartyServer::Worker::reportPhones()
{
    post_([link = link_, count = phones_.size()] {
        const auto alive = link.lock();
        if (!alive) return;
        alive->server->phones_ = count;
        if (alive->server->onPhonesChanged) alive->server->onPhonesChanged(count);
    });
}

// --- The server on the main thread -------------------------------------------------------

QtPartyServer::QtPartyServer(const ModuleHost& host) : host_(host) {}

QtPartyServer::~QtPartyServer()
{
    stop();
}

std::vector<std::string> QtPartyServer::start(const PartyServerOptions& options)
{
    stop();
    link_ = std::make_shared<Link>(Link{this});
    worker_ = std::make_unique<Worker>(options, host_.postToMain, link_);
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("party server"));
    worker_->context.moveToThread(thread_.get());
    thread_->start();

    std::vector<std::string> addresses;
    std::vector<std::string> problems;
    QMetaObject::invokeMethod(
        &worker_->context, [&] { addresses = worker_->listen(problems); }, Qt::BlockingQueuedConnection);
    for (const auto& line : problems) {
        if (onNotice) onNotice(line);
    }
    if (addresses.empty()) {
        if (onNotice) onNotice("Party: phones cannot join: the server could not listen on any address");
        stop();
    }
    return addresses;
}

void QtPartyServer::stop()
{
    if (!worker_) return;
    link_.reset();
    // The worker's objects are destroyed on its thread; its context comes back to this one,
    // where the worker is destroyed.
    QMetaObject::invokeMethod(
        &worker_->context,
        [worker = worker_.get(), here = QThread::currentThread()] {
            worker->close();
            worker->context.moveToThread(here);
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    worker_.reset();
    thread_.reset();
    phones_ = 0;
}

void QtPartyServer::broadcast(const std::string& message)
{
    if (!worker_) return;
    QMetaObject::invokeMethod(
        &worker_->context,
        [worker = worker_.get(), text = QString::fromStdString(message)] { worker->broadcast(text); },
        Qt::QueuedConnection);
}

void QtPartyServer::send(PhoneId phone, const std::string& message)
{
    if (!worker_) return;
    QMetaObject::invokeMethod(
        &worker_->context,
        [worker = worker_.get(), phone, text = QString::fromStdString(message)] { worker->send(phone, text); },
        Qt::QueuedConnection);
}

}  // namespace platform
