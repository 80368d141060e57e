#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Hands URLs from a second start of the application to the instance that already runs on
// the same data folder (one socket per data folder: a start with another `--data-dir`
// never hands its link to an instance on a different folder), over a local socket that
// only the same user can reach: it lives only in a folder that the user owns with mode
// 0700 (the runtime folder, else a folder of the user's own in the temporary folder), and
// each side checks the other's user id (SO_PEERCRED). Anything else is refused with one
// console line. The first instance `listen`s; a later start calls `sendToRunningInstance`
// and exits when it answers true.
//
// Plain Unix domain sockets watched in the main thread's event loop: no network library is
// loaded for it. The wire form is one line, the URL followed by "\n", answered "OK\n" when the running
// instance took it or "NO\n" when it refused it (too long, more than one line, not a URL).
// The URL may be followed by one space and the sender's activation token (its
// XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID: visible ASCII, no spaces, at most
// kMaximumTokenLength bytes), which lets the running instance's window come forward.
class UrlHandoff {
public:
    using Receiver = std::function<void(const std::string& url)>;
    // Also given the activation token that came with the URL; empty when none did.
    using LinkReceiver = std::function<void(const std::string& url, const std::string& activationToken)>;

    static constexpr std::size_t kMaximumUrlLength = 8192;
    static constexpr std::size_t kMaximumTokenLength = 1024;

    // The token this start was given to activate a window with: XDG_ACTIVATION_TOKEN,
    // else DESKTOP_STARTUP_ID; empty when neither is set or it is not a valid token.
    [[nodiscard]] static std::string activationTokenOfThisStart();

    // The socket of this user for the application (its Qt application name) on the data
    // folder in use (AppPaths::dataDirectory), named after a hash of that folder's
    // canonical path: the same folder reached through a link or a relative path is the
    // same socket.
    [[nodiscard]] static std::string defaultSocketPath();

    // Whether `folder` may hold the socket: a real folder (not a link), owned by this
    // user, that nobody else may enter. Otherwise `problem` says why.
    [[nodiscard]] static bool isPrivateFolder(const std::string& folder, std::string& problem);

    // Sends `url` (with `activationToken` when it is a valid one; the first form sends
    // this start's) to the instance listening at `socketPath` (by default the one on this
    // data folder, waiting up to 3 seconds). Blocks up to `timeout`; meant for start-up,
    // before the main queue runs. Answers whether the instance took the URL.
    [[nodiscard]] static bool sendToRunningInstance(std::string_view url);
    [[nodiscard]] static bool sendToRunningInstance(std::string_view url, const std::string& socketPath,
                                                    std::chrono::milliseconds timeout,
                                                    std::string_view activationToken = {});

    explicit UrlHandoff(std::string socketPath = defaultSocketPath());
    // Stops listening and removes the socket.
    ~UrlHandoff();
    UrlHandoff(const UrlHandoff&) = delete;
    UrlHandoff& operator=(const UrlHandoff&) = delete;

    // Starts listening as the single instance; `receiver` gets each accepted URL on the main
    // queue. A socket left by an instance that is gone is removed first. Answers false (with
    // a console line) when another instance listens already, the socket's folder is not
    // private, or the socket cannot be made.
    bool listen(Receiver receiver);
    bool listen(LinkReceiver receiver);

    [[nodiscard]] bool isListening() const;
    [[nodiscard]] const std::string& socketPath() const { return socketPath_; }

private:
    struct Connection;
    // The desktop's notice that a descriptor can be read.
    struct Notifier;

    void accept();
    void read(Connection& connection);
    void close(Connection& connection);

    std::string socketPath_;
    LinkReceiver receiver_;
    int listener_ = -1;
    std::unique_ptr<Notifier> listenerNotifier_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::unique_ptr<Connection>> retired_;  // closed, dropped at the next accept
    // Tasks on the main queue hold this weakly, so that they do nothing once the handoff is gone.
    std::shared_ptr<UrlHandoff*> self_;
};

}  // namespace platform
