#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Party/PartyServer.h"

namespace platform {

// A party server that listens nowhere: it records what it is asked to send, and a test
// plays the phones through `join`, `leave` and `receive`, whose handlers run at once.
class RecordingPartyServer final : public PartyServer {
public:
    static constexpr const char* kAddress = "http://127.0.0.1:1/0123456789abcdef0123456789abcdef/";

    std::vector<std::string> start(const PartyServerOptions& options) override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override { return running_; }
    void broadcast(const std::string& message) override { broadcasts.push_back(message); }
    void send(PhoneId phone, const std::string& message) override { sent.emplace_back(phone, message); }
    [[nodiscard]] std::size_t phoneCount() const override { return phones_; }

    // A phone joins (answering its id) or leaves; `receive` is a message from it.
    PhoneId join();
    void leave();
    void receive(PhoneId phone, const std::string& message);

    std::vector<PartyServerOptions> starts;
    int stops = 0;
    std::vector<std::string> broadcasts;
    std::vector<std::pair<PhoneId, std::string>> sent;

private:
    bool running_ = false;
    std::size_t phones_ = 0;
    PhoneId nextPhone_ = 1;
};

}  // namespace platform
