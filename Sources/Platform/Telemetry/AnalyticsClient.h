#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/InFlightInput.h"

namespace platform {

class HttpFetch;
class HttpSession;

// Logs analytics events. Every event is appended, as one JSON line
// `{"event":…,"parameters":{…},"time":<wall seconds>,"timeMilliseconds":<wall ms>}`, to
// `analytics.log` in the data folder. When the deployment setting "AnalyticsCollectorURL"
// names an http(s) address, the OTLP endpoint of an OpenTelemetry Collector (or of any
// receiver of OpenTelemetry logs), events are also sent there in batches, as OTLP/HTTP
// with the JSON encoding: a POST of an ExportLogsServiceRequest to `{endpoint}/v1/logs`,
// one log record per event (the name as the body and the "event.name" attribute, each
// parameter a string attribute, the event's time in nanoseconds), under a resource that
// names the service ("service.name", "service.version" from the bundle) and the
// installation ("app.installation.id", a random id kept in `installation-id` in the data
// folder, made by the first batch; nothing personal).
//
// Events wait in `analytics-outbox.json` in the data folder until the collector takes
// them, across launches; at most `outboxLimit` wait, beyond it the oldest are dropped
// (they stay in the log). An answer 429 or 5xx, or no answer, is retried with back-off,
// after the answer's Retry-After when it has one; any other 4xx refuses the batch for
// good, and it is dropped with a console line (it stays in the log), as OTLP asks.
// Main thread only; network answers are handled on the main queue. The network module
// (HttpBackend) is loaded by the first batch; without it every batch fails and waits. A
// POST is a bounded fetch (HttpFetch) with `requestTimeout` as its deadline; the
// collector's answer is read no further than its status and a small body.
class AnalyticsClient {
public:
    using Parameters = std::map<std::string, std::string>;

    // Files above these sizes are not read: the log reads as empty, the outbox is set aside.
    static constexpr std::size_t kMaximumLogBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaximumOutboxBytes = 4 * 1024 * 1024;

    struct Event {
        std::string name;
        Parameters parameters;
        std::int64_t timeMilliseconds = 0;  // wall clock, since 1970
        bool operator==(const Event&) const = default;
    };

    struct Options {
        // A batch leaves this long after the first event that waits alone...
        Milliseconds batchDelay = 5000;
        // ...or at once when this many events wait; it is also the most one POST carries.
        std::size_t batchSize = 20;
        Milliseconds requestTimeout = 15000;
        // Retries wait the first back-off, doubled after each further failure up to the most.
        Milliseconds firstBackoff = 5000;
        Milliseconds mostBackoff = 10 * 60 * 1000;
        // Beyond this many waiting events the oldest are dropped from the outbox (they stay
        // in the log).
        std::size_t outboxLimit = 10000;
        // The longest Retry-After that is waited for as asked; a longer one waits this long.
        Milliseconds mostRetryAfter = 60 * 60 * 1000;
    };

    // Reads the collector address and the outbox of the data folder as they are now.
    explicit AnalyticsClient(Options options);
    AnalyticsClient();
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // The process's client, built on first use and kept in SharedInstances (a test
    // resets it there after the data folder or the deployment settings changed).
    [[nodiscard]] static AnalyticsClient& shared();

    // Logs one event at the current wall-clock time of the main queue's clock.
    void logEvent(std::string_view name, const Parameters& parameters = {});

    // Sends the waiting events now instead of at the end of the batch delay or back-off.
    void sendNow();

    // The events that wait for the collector, oldest first.
    [[nodiscard]] const std::vector<Event>& pendingEvents() const { return outbox_; }
    // The collector's endpoint, if sending is on, and the address batches are posted to.
    [[nodiscard]] const std::optional<std::string>& collectorUrl() const { return collector_; }
    [[nodiscard]] const std::string& logsUrl() const { return logsUrl_; }
    [[nodiscard]] bool isSending() const { return sendingBatch_; }

    [[nodiscard]] static std::filesystem::path logFile();
    [[nodiscard]] static std::filesystem::path outboxFile();
    [[nodiscard]] static std::filesystem::path installationIdFile();

    // The installation's id: the one kept in `installationIdFile`, or a new random one
    // (a version 4 UUID) kept there from now on.
    [[nodiscard]] static std::string installationId();

    // The OTLP/HTTP JSON body (an ExportLogsServiceRequest) that carries `events`.
    [[nodiscard]] static std::string exportRequest(const std::vector<Event>& events, const std::string& installationId);

    // How long a Retry-After header value asks to wait (delay seconds or an HTTP date,
    // against `nowSeconds` since 1970); nothing when it is neither.
    [[nodiscard]] static std::optional<Milliseconds> retryAfter(const std::string& value, std::int64_t nowSeconds);

    // Reads the events of a log file, oldest first. Lines that are not a whole event (a
    // line torn by a crash) are skipped.
    [[nodiscard]] static std::vector<Event> readLog(const std::filesystem::path& file = logFile());

private:
    void appendToLog(const Event& event);
    void loadOutbox();
    void saveOutbox();
    void scheduleSend(Milliseconds delay);
    void sendBatch();
    void finishBatch(std::size_t sent, int status, const std::string& error, const std::string& retryAfterValue,
                     const std::string& answer);
    void dropSent(std::size_t sent);

    Options options_;
    std::optional<std::string> collector_;
    std::string logsUrl_;
    std::string installationId_;  // read or made by the first batch
    std::filesystem::path logFile_;
    std::filesystem::path outboxFile_;
    std::vector<Event> outbox_;
    std::unique_ptr<HttpSession> network_;  // made by the first batch (the network module)
    std::unique_ptr<HttpFetch> fetch_;      // the batch on its way, or the last one
    bool sendingBatch_ = false;
    InFlightInput::Token sending_;   // held from the POST until its answer is handled
    std::size_t inFlightCount_ = 0;  // the oldest events of the outbox, on their way
    bool sendScheduled_ = false;
    Milliseconds scheduledFor_ = 0;         // on the main queue's monotonic clock
    std::uint64_t scheduleGeneration_ = 0;  // a scheduled send runs only if still the latest
    int failures_ = 0;
    // Tasks on the main queue hold this weakly, so that they do nothing once the client is gone.
    std::shared_ptr<AnalyticsClient*> self_;
};

}  // namespace platform
