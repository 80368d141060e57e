#include "Platform/Telemetry/AnalyticsClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Networking/HttpBackend.h"
#include "Platform/Networking/HttpFetch.h"

namespace platform {

namespace {
constexpr const char* kCollectorSetting = "AnalyticsCollectorURL";
constexpr std::size_t kMaximumCollectorAnswerBytes = 64 * 1024;

nlohmann::json toJson(const AnalyticsClient::Event& event)
{
    return {{"event", event.name},
            {"parameters", event.parameters},
            {"time", Clock::roundedSeconds(event.timeMilliseconds)},
            {"timeMilliseconds", event.timeMilliseconds}};
}

AnalyticsClient::Event decodeEvent(const JsonReader& reader)
{
    AnalyticsClient::Event event;
    event.name = reader["event"].string();
    event.timeMilliseconds = reader["timeMilliseconds"].integer();
    if (const auto parameters = reader.optionalMember("parameters")) {
        if (!parameters->json().is_object()) parameters->fail("expected an object");
        for (const auto& [key, value] : parameters->json().items()) {
            event.parameters[key] = (*parameters)[key].string();
        }
    }
    return event;
}

std::optional<std::string> validCollector(const std::optional<std::string>& setting)
{
    if (!setting || setting->empty()) return std::nullopt;
    if (isWebAddress(*setting)) return setting;
    Console::print("Analytics: ignoring the collector address \"" + *setting +
                   "\": it is not an http or https address");
    return std::nullopt;
}

bool writeAll(int file, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(file, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}
}  // namespace

AnalyticsClient::AnalyticsClient() : AnalyticsClient(Options{}) {}

AnalyticsClient::AnalyticsClient(Options options)
    : options_(options),
      collector_(validCollector(DeploymentSettings::string(kCollectorSetting))),
      logFile_(logFile()),
      outboxFile_(outboxFile()),
      self_(std::make_shared<AnalyticsClient*>(this))
{
    options_.batchSize = std::max<std::size_t>(options_.batchSize, 1);
    options_.outboxLimit = std::max(options_.outboxLimit, options_.batchSize);
    if (!collector_) return;
    loadOutbox();
    if (!outbox_.empty()) scheduleSend(outbox_.size() >= options_.batchSize ? 0 : options_.batchDelay);
}

AnalyticsClient::~AnalyticsClient()
{
    // Dropped, a batch on its way ends without reaching its completion.
    fetch_.reset();
    network_.reset();
}

AnalyticsClient& AnalyticsClient::shared()
{
    return SharedInstances::get<AnalyticsClient>([] { return std::make_shared<AnalyticsClient>(); });
}

std::filesystem::path AnalyticsClient::logFile()
{
    return AppPaths::dataDirectory() / "analytics.log";
}

std::filesystem::path AnalyticsClient::outboxFile()
{
    return AppPaths::dataDirectory() / "analytics-outbox.json";
}

void AnalyticsClient::logEvent(std::string_view name, const Parameters& parameters)
{
    Event event{std::string(name), parameters, Clock::current().wallMilliseconds()};
    appendToLog(event);
    if (!collector_) return;

    outbox_.push_back(std::move(event));
    if (outbox_.size() > options_.outboxLimit) {
        // The oldest events that are not on their way make room; the log still has them.
        const auto excess = outbox_.size() - options_.outboxLimit;
        const auto first = outbox_.begin() + static_cast<std::ptrdiff_t>(inFlightCount_);
        outbox_.erase(first, first + static_cast<std::ptrdiff_t>(excess));
        Console::print("Analytics: the outbox is full; dropped " + std::to_string(excess) +
                       " unsent events (they stay in " + logFile_.string() + ")");
    }
    saveOutbox();
    // During a back-off the retry already waits; a batch in flight schedules the next itself.
    if (failures_ == 0 && !sendingBatch_) scheduleSend(outbox_.size() >= options_.batchSize ? 0 : options_.batchDelay);
}

void AnalyticsClient::sendNow()
{
    if (!collector_ || outbox_.empty()) return;
    scheduleSend(0);
}

void AnalyticsClient::appendToLog(const Event& event)
{
    if (!savesFiles()) return;
    (void)createPrivateFolders(logFile_.parent_path());
    const int file = ::open(logFile_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) {
        Console::print("Analytics: cannot open " + logFile_.string() + ": " + std::strerror(errno));
        return;
    }
    std::string line = toJson(event).dump() + "\n";
    // A line torn by a crash gets its end here, so that it cannot swallow this event.
    struct stat status {};
    char last = '\n';
    if (::fstat(file, &status) == 0 && status.st_size > 0 && ::pread(file, &last, 1, status.st_size - 1) == 1 &&
        last != '\n') {
        line.insert(line.begin(), '\n');
    }
    if (!writeAll(file, line)) {
        Console::print("Analytics: cannot write " + logFile_.string() + ": " + std::strerror(errno));
    }
    ::close(file);
}

std::vector<AnalyticsClient::Event> AnalyticsClient::readLog(const std::filesystem::path& file)
{
    std::vector<Event> events;
    const auto text = readFile(file, kMaximumLogBytes);
    if (!text) return events;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        if (auto event = decodeJson(line, decodeEvent)) events.push_back(std::move(event).value());
    }
    return events;
}

void AnalyticsClient::loadOutbox()
{
    if (!pathExists(outboxFile_)) return;
    std::string problem;
    const auto text = readFile(outboxFile_, kMaximumOutboxBytes, &problem);
    auto decoded = text ? decodeJson(*text, [](const JsonReader& reader) { return reader.array(decodeEvent); })
                        : Decoded<std::vector<Event>>(DecodingError{problem.empty() ? "unreadable file" : problem});
    if (decoded) {
        outbox_ = std::move(decoded).value();
        return;
    }
    // Keep what cannot be read for a person to look at, and start a new outbox.
    auto aside = outboxFile_;
    aside += ".unreadable-" + std::to_string(Clock::current().wallSeconds());
    std::error_code error;
    std::filesystem::rename(outboxFile_, aside, error);
    Console::print("Analytics: the outbox " + outboxFile_.string() + " cannot be read (" + decoded.error().description +
                   "); moved it to " + aside.string());
}

void AnalyticsClient::saveOutbox()
{
    if (!savesFiles()) return;
    nlohmann::json array = nlohmann::json::array();
    for (const auto& event : outbox_) array.push_back(toJson(event));
    std::string error;
    if (!writeFileAtomically(outboxFile_, array.dump(), &error)) Console::print("Analytics: " + error);
}

void AnalyticsClient::scheduleSend(Milliseconds delay)
{
    const Milliseconds due = Clock::current().monotonicMilliseconds() + delay;
    if (sendScheduled_ && scheduledFor_ <= due) return;
    sendScheduled_ = true;
    scheduledFor_ = due;
    const auto generation = ++scheduleGeneration_;
    MainQueue::main().postAfter(delay, [weak = std::weak_ptr<AnalyticsClient*>(self_), generation] {
        const auto self = weak.lock();
        if (!self || (*self)->scheduleGeneration_ != generation) return;
        (*self)->sendScheduled_ = false;
        (*self)->sendBatch();
    });
}

void AnalyticsClient::sendBatch()
{
    if (sendingBatch_ || outbox_.empty() || !collector_) return;
    if (!network_) network_ = HttpBackend::newSession();

    const std::size_t count = std::min(outbox_.size(), options_.batchSize);
    nlohmann::json batch = nlohmann::json::array();
    for (std::size_t index = 0; index < count; ++index) batch.push_back(toJson(outbox_[index]));

    inFlightCount_ = count;
    sendingBatch_ = true;
    sending_ = InFlightInput::begin();
    const auto weak = std::weak_ptr<AnalyticsClient*>(self_);
    if (!network_) {
        MainQueue::main().post([weak, count] {
            if (const auto self = weak.lock()) (*self)->finishBatch(count, 0, HttpBackend::kUnavailable);
        });
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = *collector_;
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = batch.dump();
    HttpFetchOptions limits;
    limits.client = "Analytics";
    limits.deadline = options_.requestTimeout;
    limits.maximumBodyBytes = kMaximumCollectorAnswerBytes;
    // A collector that moved must be configured anew; the batch is not sent on to elsewhere.
    limits.redirects = HttpRedirectRule::Never;

    fetch_ = HttpFetch::start(*network_, std::move(request), limits, [count, weak](HttpFetchResult result) {
        const int status = result.ok() ? result.status : 0;
        MainQueue::main().post([weak, count, status, error = result.error] {
            if (const auto self = weak.lock()) (*self)->finishBatch(count, status, error);
        });
    });
}

void AnalyticsClient::finishBatch(std::size_t sent, int status, const std::string& error)
{
    fetch_.reset();
    sendingBatch_ = false;
    inFlightCount_ = 0;
    sending_.release();
    if (status >= 200 && status < 300) {
        failures_ = 0;
        outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(std::min(sent, outbox_.size())));
        saveOutbox();
        if (!outbox_.empty()) scheduleSend(outbox_.size() >= options_.batchSize ? 0 : options_.batchDelay);
        return;
    }
    ++failures_;
    Milliseconds backoff = options_.firstBackoff;
    for (int step = 1; step < failures_ && backoff < options_.mostBackoff; ++step) backoff *= 2;
    backoff = std::min(backoff, options_.mostBackoff);
    const std::string why = status > 0 ? "status " + std::to_string(status) : error;
    Console::print("Analytics: the collector did not take " + std::to_string(sent) + " events (" + why +
                   "); retrying in " + std::to_string(backoff) + " ms");
    sendScheduled_ = false;
    scheduleSend(backoff);
}

}  // namespace platform
