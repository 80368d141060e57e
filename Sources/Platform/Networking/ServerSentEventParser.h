#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One event of a server-sent-events stream.
struct ServerSentEvent {
    std::string type = "message";  // the "event" field, "message" when absent
    std::string data;              // the "data" lines joined with newlines
    std::string id;                // the "id" field, empty when absent
};

// Turns the bytes of a `text/event-stream` into events, as they arrive in pieces. Lines end
// with LF, CR LF or CR; a blank line ends an event; lines starting with ':' are comments;
// an event without data is dropped, as browsers do; "retry" is ignored (the client
// keeps its own back-off).
class ServerSentEventParser {
public:
    // A line or an event growing beyond this many bytes makes `feed` fail.
    static constexpr std::size_t kMaximumPendingBytes = 64 * 1024;

    // Adds bytes and answers the events they complete; nothing when the stream broke the
    // size limit (the parser is then spent).
    [[nodiscard]] std::optional<std::vector<ServerSentEvent>> feed(std::string_view bytes);

private:
    void takeLine(std::string_view line, std::vector<ServerSentEvent>& events);

    std::string line_;
    bool lastWasCarriageReturn_ = false;
    ServerSentEvent event_;
    bool hasData_ = false;
    std::size_t eventBytes_ = 0;
    bool failed_ = false;
};

}  // namespace platform
