#include "Platform/Backends/Network/QtHttpTransfer.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <cctype>

namespace platform {

namespace {
constexpr qint64 kReadPiece = 16 * 1024;
constexpr qsizetype kMaximumChunkLineBytes = 1024;

bool isToken(const std::string& text)
{
    static constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && kSeparators.find(c) == std::string_view::npos;
    });
}

bool isFieldValue(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trimmed(const QByteArray& text)
{
    return text.trimmed().toStdString();
}

std::optional<long long> digits(const std::string& text, int base)
{
    if (text.empty() || text.size() > 15) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c))                  ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                                       : -1;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
    }
    return value;
}
}  // namespace

QtHttpTransfer::QtHttpTransfer(HttpRequest request) : request_(std::move(request)), idle_(new QTimer)
{
    idle_->setSingleShot(true);
}

QtHttpTransfer::~QtHttpTransfer()
{
    drop();
}

template <class... Parameters, class... Arguments>
void QtHttpTransfer::call(const std::function<void(Parameters...)>& handler, Arguments&&... arguments)
{
    // A handler may drop the last reference to the transfer, or replace itself.
    const auto keep = weak_from_this().lock();
    // The lock fails when no shared_ptr owns the transfer, and then no handler runs.
    if (!keep || !handler) return;
    const auto copy = handler;
    copy(arguments...);
}

void QtHttpTransfer::start()
{
    const QUrl url(QString::fromStdString(request_.url), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    std::string problem;
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        problem = "not an http or https address";
    }
    for (const auto& [name, value] : request_.headers) {
        if (!isToken(name) || !isFieldValue(value)) problem = "the request header \"" + name + "\" is malformed";
    }
    if (!problem.empty()) {
        QMetaObject::invokeMethod(
            &context_, [this, problem] { fail(HttpFailure::Other, problem); }, Qt::QueuedConnection);
        return;
    }

    const bool secure = scheme == "https";
    socket_.reset(secure ? new QSslSocket : new QTcpSocket);
    // Qt reads no further than this ahead of the parser: a fast sender waits in TCP.
    socket_->setReadBufferSize(kReadPiece * 4);
    QTcpSocket* socket = socket_.get();
    const QByteArray bytes = requestBytes(url);
    const auto send = [this, socket, bytes] {
        phase_ = Phase::StatusLine;
        socket->write(bytes);
        if (idle_->interval() > 0) idle_->start();
    };
    if (secure) {
        QObject::connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, &context_, send);
    } else {
        QObject::connect(socket, &QTcpSocket::connected, &context_, send);
    }
    QObject::connect(socket, &QTcpSocket::readyRead, &context_, [this] { read(); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, &context_, [this] {
        if (idle_->interval() > 0 && !finished_) idle_->start();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, &context_, [this](QAbstractSocket::SocketError error) {
        if (finished_) return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            read();
            return;
        }
        fail(HttpFailure::Other, socket_->errorString().toStdString());
    });
    QObject::connect(socket, &QTcpSocket::disconnected, &context_, [this] { read(); });
    if (request_.transferTimeoutMilliseconds > 0) {
        idle_->setInterval(request_.transferTimeoutMilliseconds);
        QObject::connect(idle_.get(), &QTimer::timeout, &context_, [this] {
            fail(HttpFailure::Cancelled, "no answer within " + std::to_string(request_.transferTimeoutMilliseconds) +
                                             " ms (the transfer stalled)");
        });
        idle_->start();
    }
    const auto port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (secure) {
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(), port);
    } else {
        socket->connectToHost(url.host(), port);
    }
}

QByteArray QtHttpTransfer::requestBytes(const QUrl& url) const
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += "?" + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = "[" + host + "]";
    if (url.port() >= 0) host += ":" + QByteArray::number(url.port());

    QByteArray text = QByteArray::fromStdString(request_.method) + " " + target + " HTTP/1.1\r\nHost: " + host +
                      "\r\nConnection: close\r\n";
    for (const auto& [name, value] : request_.headers) {
        text += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    }
    if (request_.method == "POST" || !request_.body.empty()) {
        text += "Content-Length: " + QByteArray::number(static_cast<qulonglong>(request_.body.size())) + "\r\n";
    }
    text += "\r\n" + QByteArray::fromStdString(request_.body);
    return text;
}

void QtHttpTransfer::read()
{
    if (finished_ || !socket_) return;
    // A handler may let the transfer go; it goes once this is done.
    const auto keep = weak_from_this().lock();
    const std::size_t bodyBefore = body_.size();
    for (;;) {
        if (!bodyBytes() || finished_ || phase_ == Phase::Done) break;
        const bool inBody = phase_ == Phase::Body || phase_ == Phase::ChunkData;
        qint64 room = kReadPiece;
        if (inBody)
            room = std::min<qint64>(room,
                                    static_cast<qint64>(request_.readBufferBytes) - static_cast<qint64>(body_.size()));
        if (room <= 0) break;
        const QByteArray more = socket_->read(room);
        if (more.isEmpty()) break;
        if (idle_->interval() > 0) idle_->start();
        input_ += more;
    }
    if (finished_) return;
    if (body_.size() > bodyBefore) {
        call(onData);
        if (finished_) return;
    }
    if (phase_ == Phase::Done) {
        complete();
        return;
    }
    const bool closed = socket_->state() == QAbstractSocket::UnconnectedState && socket_->bytesAvailable() == 0;
    if (closed && input_.isEmpty() && phase_ != Phase::Connecting) {
        if (phase_ == Phase::Body && untilClose_) {
            complete();
        } else {
            fail(HttpFailure::Other, "the connection closed before the answer was complete");
        }
    }
}

// Parses what `input_` holds; false once the transfer failed.
bool QtHttpTransfer::bodyBytes()
{
    while (!finished_ && phase_ != Phase::Done && phase_ != Phase::Connecting) {
        switch (phase_) {
            case Phase::StatusLine:
            case Phase::Headers:
            case Phase::Trailers:
            case Phase::ChunkSize:
            case Phase::ChunkEnd: {
                QByteArray line;
                if (!takeLine(line)) return !finished_;
                if (!headLine(line)) return false;
                break;
            }
            case Phase::Body:
            case Phase::ChunkData: {
                if (input_.isEmpty()) return true;
                const auto room = request_.readBufferBytes > body_.size() ? request_.readBufferBytes - body_.size() : 0;
                if (room == 0) return true;
                auto take = std::min<long long>(static_cast<long long>(room), input_.size());
                if (!untilClose_) take = std::min(take, remaining_);
                body_.append(input_.constData(), static_cast<std::size_t>(take));
                input_.remove(0, static_cast<qsizetype>(take));
                remaining_ -= take;
                if (!untilClose_ && remaining_ == 0) phase_ = phase_ == Phase::Body ? Phase::Done : Phase::ChunkEnd;
                break;
            }
            case Phase::Connecting:
            case Phase::Done:
                break;
        }
    }
    return !finished_;
}

bool QtHttpTransfer::takeLine(QByteArray& line)
{
    const bool inHead = phase_ == Phase::StatusLine || phase_ == Phase::Headers || phase_ == Phase::Trailers;
    const auto end = input_.indexOf('\n');
    const qsizetype length = end < 0 ? input_.size() : end + 1;
    if (inHead && headBytes_ + static_cast<std::size_t>(length) > request_.maximumHeaderBytes) {
        fail(HttpFailure::Refused,
             "the answer's header is larger than " + std::to_string(request_.maximumHeaderBytes) + " bytes");
        return false;
    }
    if (!inHead && length > kMaximumChunkLineBytes) {
        fail(HttpFailure::Other, "the answer's chunked framing is malformed");
        return false;
    }
    if (end < 0) return false;
    if (inHead) headBytes_ += static_cast<std::size_t>(length);
    line = input_.left(end);
    input_.remove(0, length);
    if (line.endsWith('\r')) line.chop(1);
    return true;
}

bool QtHttpTransfer::headLine(const QByteArray& line)
{
    switch (phase_) {
        case Phase::StatusLine: {
            if (line.isEmpty() && status_ == 0) return true;
            const auto parts = line.split(' ');
            const auto code = parts.size() >= 2 ? digits(parts[1].toStdString(), 10) : std::nullopt;
            if (!line.startsWith("HTTP/1.") || !code || parts[1].size() != 3) {
                fail(HttpFailure::Other, "the answer is not HTTP/1.1");
                return false;
            }
            status_ = static_cast<int>(*code);
            reason_ = trimmed(line.mid(parts[0].size() + parts[1].size() + 2));
            phase_ = Phase::Headers;
            return true;
        }
        case Phase::Headers:
        case Phase::Trailers: {
            if (line.isEmpty()) {
                if (phase_ == Phase::Trailers) {
                    phase_ = Phase::Done;
                } else {
                    headersDone();
                }
                return !finished_;
            }
            if (++headerCount_ > request_.maximumHeaderCount) {
                fail(HttpFailure::Refused,
                     "the answer has more than " + std::to_string(request_.maximumHeaderCount) + " header lines");
                return false;
            }
            const auto colon = line.indexOf(':');
            const std::string name = colon > 0 ? line.left(colon).toStdString() : std::string();
            if (line.front() == ' ' || line.front() == '\t' || !isToken(name)) {
                fail(HttpFailure::Other, "the answer carries a malformed header line");
                return false;
            }
            if (phase_ == Phase::Headers) headers_.emplace(lowerCase(name), trimmed(line.mid(colon + 1)));
            return true;
        }
        case Phase::ChunkSize: {
            const auto extension = line.indexOf(';');
            const auto size = digits(trimmed(extension < 0 ? line : line.left(extension)), 16);
            if (!size) {
                fail(HttpFailure::Other, "the answer's chunked framing is malformed");
                return false;
            }
            remaining_ = *size;
            phase_ = *size == 0 ? Phase::Trailers : Phase::ChunkData;
            return true;
        }
        case Phase::ChunkEnd:
            if (!line.isEmpty()) {
                fail(HttpFailure::Other, "the answer's chunked framing is malformed");
                return false;
            }
            phase_ = Phase::ChunkSize;
            return true;
        default:
            return true;
    }
}

void QtHttpTransfer::headersDone()
{
    if (status_ >= 100 && status_ < 200) {
        if (status_ == 101) {
            fail(HttpFailure::Other, "the answer switches protocols");
            return;
        }
        // An interim answer: the real one follows.
        status_ = 0;
        reason_.clear();
        headers_.clear();
        phase_ = Phase::StatusLine;
        return;
    }
    const std::string encoding = lowerCase(header("transfer-encoding"));
    const bool chunked = !encoding.empty() && encoding.ends_with("chunked");
    std::optional<std::string> length;
    for (auto [at, end] = headers_.equal_range("content-length"); at != end; ++at) {
        if (length && *length != at->second) length = "";
        if (!length) length = at->second;
    }
    if (length && !chunked) {
        contentLength_ = digits(*length, 10);
        if (!contentLength_) {
            fail(HttpFailure::Other, "the answer's Content-Length is malformed");
            return;
        }
    }
    answered_ = true;
    if (status_ == 204 || status_ == 304) {
        phase_ = Phase::Done;
    } else if (chunked) {
        phase_ = Phase::ChunkSize;
    } else if (!encoding.empty() || !contentLength_) {
        phase_ = Phase::Body;
        untilClose_ = true;
    } else {
        remaining_ = *contentLength_;
        phase_ = remaining_ == 0 ? Phase::Done : Phase::Body;
    }
    call(onResponse);
}

void QtHttpTransfer::complete()
{
    if (finished_) return;
    finished_ = true;
    close();
    call(onFinished);
}

void QtHttpTransfer::fail(HttpFailure failure, std::string error)
{
    if (finished_) return;
    const auto keep = weak_from_this().lock();
    failure_ = failure;
    error_ = std::move(error);
    finished_ = true;
    close();
    call(onFinished);
}

void QtHttpTransfer::close()
{
    idle_->stop();
    if (socket_) socket_->abort();
}

void QtHttpTransfer::drop()
{
    if (socket_) QObject::disconnect(socket_.get(), nullptr, &context_, nullptr);
    QObject::disconnect(idle_.get(), nullptr, &context_, nullptr);
    finished_ = true;
    close();
}

void QtHttpTransfer::abort()
{
    fail(HttpFailure::Cancelled, "the transfer was aborted");
}

std::string QtHttpTransfer::readAll()
{
    if (failure_ == HttpFailure::Cancelled) return {};
    std::string taken = std::exchange(body_, {});
    // Reading made room: what waits in the socket comes next.
    if (!finished_ && !taken.empty())
        QMetaObject::invokeMethod(
            &context_, [this] { read(); }, Qt::QueuedConnection);
    return taken;
}

std::size_t QtHttpTransfer::bytesAvailable() const
{
    return failure_ == HttpFailure::Cancelled ? 0 : body_.size();
}

bool QtHttpTransfer::isOpen() const
{
    return failure_ != HttpFailure::Cancelled;
}

std::string QtHttpTransfer::header(const std::string& name) const
{
    const auto found = headers_.find(lowerCase(name));
    return found == headers_.end() ? std::string() : found->second;
}

std::optional<long long> QtHttpTransfer::contentLength() const
{
    return contentLength_;
}

}  // namespace platform
