#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http or https
    // Sent as they are; a name or value with a control character fails the transfer.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent with a POST
    // A transfer that moves no byte for this long fails as cancelled; 0 for none.
    int transferTimeoutMilliseconds = 0;
    // The status line and header lines of an answer together, and the header lines alone:
    // an answer past either fails at once, its connection closed.
    std::size_t maximumHeaderBytes = 32 * 1024;
    std::size_t maximumHeaderCount = 64;
    // The most body bytes held unread: beyond them the backend reads nothing more from
    // the network until the transfer is read, so a sender faster than its reader waits.
    std::size_t readBufferBytes = 64 * 1024;
};

// How a finished transfer failed, if it did.
enum class HttpFailure {
    None,
    Cancelled,  // aborted, or its transfer timeout ran out
    Refused,    // the answer went past the request's header limits
    Other,      // refused, unreachable, a TLS or protocol error, a header past its limits
};

// One HTTP/1.1 exchange on a connection of its own, as the network backend runs it in the
// main thread's event loop (certificates checked, no TLS error ignored). A redirect answer
// is the answer: the backend follows none. Its handlers run there, never inside
// `HttpSession::start`, and never once the transfer is gone; `abort` finishes it at once
// and closes its connection (`onFinished` runs inside the call) unless it had finished
// already.
class HttpTransfer {
public:
    virtual ~HttpTransfer() = default;  // aborts a running transfer without a handler

    // The status line and headers arrived.
    std::function<void()> onResponse;
    // Body bytes wait to be read.
    std::function<void()> onData;
    // The exchange is over, answered or failed; `onData` follows no more.
    std::function<void()> onFinished;

    virtual void abort() = 0;

    // The body bytes arrived and not yet read; reading takes them.
    [[nodiscard]] virtual std::string readAll() = 0;
    [[nodiscard]] virtual std::size_t bytesAvailable() const = 0;
    // Whether unread bytes can still be read (false after an abort).
    [[nodiscard]] virtual bool isOpen() const = 0;

    // The HTTP status, 0 before an answer.
    [[nodiscard]] virtual int status() const = 0;
    [[nodiscard]] virtual std::string reasonPhrase() const = 0;
    // The answer's header `name` (case-insensitive); empty when absent.
    [[nodiscard]] virtual std::string header(const std::string& name) const = 0;
    // The length the answer announced, if it did.
    [[nodiscard]] virtual std::optional<long long> contentLength() const = 0;
    // The address that was asked for.
    [[nodiscard]] virtual std::string url() const = 0;

    [[nodiscard]] virtual HttpFailure failure() const = 0;
    // A readable description of the failure.
    [[nodiscard]] virtual std::string errorString() const = 0;
};

// Transfers that share their connections, cookies and caches, and nothing with other
// sessions. Destroying the session aborts its transfers without a handler.
class HttpSession {
public:
    virtual ~HttpSession() = default;

    // Sends `request`.
    [[nodiscard]] virtual std::shared_ptr<HttpTransfer> start(const HttpRequest& request) = 0;
};

// The HTTP stack (Qt Network), built as the module "network" (PlatformModule) so that its
// libraries are loaded by the first request, not at start. Main thread only.
class HttpBackend {
public:
    virtual ~HttpBackend() = default;

    [[nodiscard]] virtual std::unique_ptr<HttpSession> makeSession() = 0;

    // The loaded module's backend; null (after one console line) when it cannot be loaded.
    [[nodiscard]] static HttpBackend* shared();
    // A new session of the loaded backend; null when it cannot be loaded.
    [[nodiscard]] static std::unique_ptr<HttpSession> newSession();

    static constexpr const char* kModuleName = "network";
    // What the clients answer for a request while the module cannot be loaded.
    static constexpr const char* kUnavailable = "the network module is not loaded";
};

}  // namespace platform
