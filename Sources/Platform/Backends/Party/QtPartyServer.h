#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/PlatformModule.h"
#include "Platform/Party/PartyServer.h"

class QThread;

namespace platform {

// The party server on Qt HttpServer and Qt WebSockets. The HTTP server, its listening
// sockets and the phones' WebSockets live on a thread of their own, where requests are
// answered, WebSockets admitted and each phone's messages counted against its rate, so
// that a flood costs the main queue nothing; what passes is posted to the main queue
// through the module host.
class QtPartyServer final : public PartyServer {
public:
    explicit QtPartyServer(const ModuleHost& host);
    ~QtPartyServer() override;

    std::vector<std::string> start(const PartyServerOptions& options) override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override { return worker_ != nullptr; }
    void broadcast(const std::string& message) override;
    void send(PhoneId phone, const std::string& message) override;
    [[nodiscard]] std::size_t phoneCount() const override { return phones_; }

    // Where the handlers are reached from the server's thread: null once stopped.
    struct Link {
        QtPartyServer* server;
    };

private:
    class Worker;

    const ModuleHost& host_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<Worker> worker_;
    std::shared_ptr<Link> link_;
    std::size_t phones_ = 0;
};

}  // namespace platform
