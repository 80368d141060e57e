#include "Platform/Networking/ServerSentEventParser.h"

namespace platform {

std::optional<std::vector<ServerSentEvent>> ServerSentEventParser::feed(std::string_view bytes)
{
    if (failed_) return std::nullopt;
    std::vector<ServerSentEvent> events;
    for (const char byte : bytes) {
        if (byte == '\n' && lastWasCarriageReturn_) {
            lastWasCarriageReturn_ = false;
            continue;
        }
        lastWasCarriageReturn_ = byte == '\r';
        if (byte == '\n' || byte == '\r') {
            takeLine(line_, events);
            line_.clear();
            continue;
        }
        line_.push_back(byte);
        if (line_.size() + eventBytes_ > kMaximumPendingBytes) {
            failed_ = true;
            return std::nullopt;
        }
    }
    return events;
}

void ServerSentEventParser::takeLine(std::string_view line, std::vector<ServerSentEvent>& events)
{
    if (line.empty()) {
        if (hasData_) {
            if (!event_.data.empty() && event_.data.back() == '\n') event_.data.pop_back();
            events.push_back(std::move(event_));
        }
        event_ = {};
        hasData_ = false;
        eventBytes_ = 0;
        return;
    }
    if (line.front() == ':') return;

    const auto colon = line.find(':');
    const std::string_view field = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    eventBytes_ += line.size();

    if (field == "data") {
        event_.data.append(value);
        event_.data.push_back('\n');
        hasData_ = true;
    } else if (field == "event") {
        event_.type = value.empty() ? "message" : std::string(value);
    } else if (field == "id") {
        event_.id = value;
    }
}

}  // namespace platform
