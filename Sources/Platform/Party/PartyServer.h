#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One phone joined to a party server, for as long as its WebSocket is open.
using PhoneId = std::uint64_t;

// What a party server serves and how much it takes.
struct PartyServerOptions {
    // The port on every address; 0 lets the system choose one.
    int port = 0;
    // The page the address opens and the two files it links, served as they are.
    std::string page;
    std::string styleSheet;
    std::string script;
    // Phones beyond this many are turned away when they connect.
    std::size_t maximumPhones = 16;
    // A longer WebSocket message or frame closes that phone's connection.
    std::size_t maximumMessageBytes = 4 * 1024;
    // Each phone may send this many messages in a burst, then this many per second;
    // the rest are dropped (one console line per flood).
    int messageBurst = 20;
    int messagesPerSecond = 10;
};

// A small web server for the phones of the people in the room: one page and one WebSocket
// of live state, on the machine's local-network addresses and 127.0.0.1, reachable only
// through an address carrying a random code of 128 bits. Requests without the code, with
// a Host that is not one of the server's addresses, and WebSockets without the code or
// from another Origin are refused. The network work runs on a thread of the server's
// own; the handlers below run on the main queue, and never after `stop` or destruction.
// Everything else is called on the main thread.
class PartyServer {
public:
    virtual ~PartyServer() = default;  // stops

    // The number of phones joined changed.
    std::function<void(std::size_t phones)> onPhonesChanged;
    // A phone sent a text message (within its rate); the text is as received.
    std::function<void(PhoneId phone, const std::string& message)> onMessage;
    // A line for the console: an address that could not listen, a phone turned away, a
    // flood dropped. Lines of `start` come before it returns.
    std::function<void(const std::string& line)> onNotice;

    // Starts listening with a new code; a running server stops first. Answers the
    // addresses of the page (`http://192.168.1.20:40123/<code>/`), local-network ones
    // first, 127.0.0.1 last; empty (after a notice) when nothing could listen.
    virtual std::vector<std::string> start(const PartyServerOptions& options) = 0;
    // Closes every phone's WebSocket ("going away") and stops listening before it returns.
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;

    // Sends `message` to every phone joined, and to each phone that joins later as its
    // first message, until the next broadcast.
    virtual void broadcast(const std::string& message) = 0;
    // Sends `message` to one phone, if it is still joined.
    virtual void send(PhoneId phone, const std::string& message) = 0;

    [[nodiscard]] virtual std::size_t phoneCount() const = 0;
};

}  // namespace platform
