#include "Platform/Telemetry/AnalyticsClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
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
// OTLP's SEVERITY_NUMBER_INFO: a product event is information, not a problem.
constexpr int kSeverityInfo = 9;
// A server that asks for no wait at all is still not asked again at once.
constexpr Milliseconds kLeastRetryAfter = 1000;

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

// `endpoint` with "/v1/logs" appended to its path, as OTLP/HTTP names the logs of an endpoint.
std::string logsAddress(const std::string& endpoint)
{
    const auto pathEnd = std::min(endpoint.find('?'), endpoint.find('#'));
    std::string base = endpoint.substr(0, pathEnd);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/v1/logs" + (pathEnd == std::string::npos ? std::string() : endpoint.substr(pathEnd));
}

nlohmann::json stringAttribute(const std::string& key, const std::string& value)
{
    return {{"key", key}, {"value", {{"stringValue", value}}}};
}

bool isInstallationId(std::string_view text)
{
    if (text.size() != 36) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string newInstallationId()
{
    std::random_device source;
    unsigned char bytes[16];
    for (auto& byte : bytes) byte = static_cast<unsigned char>(source());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    std::string id;
    char digits[3];
    for (int index = 0; index < 16; ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10) id += '-';
        std::snprintf(digits, sizeof digits, "%02x", bytes[index]);
        id += digits;
    }
    return id;
}

// The count of records an OTLP answer's partial success rejected, and its message; nothing
// when it rejected none.
std::optional<std::pair<std::string, std::string>> rejectedRecords(const std::string& answer)
{
    const auto json = parseJson(answer);
    if (!json || !json->is_object() || !json->contains("partialSuccess")) return std::nullopt;
    const auto& partial = (*json)["partialSuccess"];
    if (!partial.is_object() || !partial.contains("rejectedLogRecords")) return std::nullopt;
    const auto& rejected = partial["rejectedLogRecords"];
    // A 64-bit count is a string in the JSON encoding; some senders write a number.
    std::string count = rejected.is_string()           ? rejected.get<std::string>()
                        : rejected.is_number_integer() ? std::to_string(rejected.get<std::int64_t>())
                                                       : std::string();
    if (count.empty() || count == "0") return std::nullopt;
    const auto message = partial.find("errorMessage");
    return std::pair{count, message != partial.end() && message->is_string() ? message->get<std::string>() : ""};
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
      logsUrl_(collector_ ? logsAddress(*collector_) : std::string()),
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

std::filesystem::path AnalyticsClient::installationIdFile()
{
    return AppPaths::dataDirectory() / "installation-id";
}

std::string AnalyticsClient::installationId()
{
    const auto file = installationIdFile();
    if (auto text = readFile(file, 1024)) {
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
        if (isInstallationId(*text)) return *text;
        if (!text->empty())
            Console::print("Analytics: " + file.string() + " holds no installation id; making a new one");
    }
    auto id = newInstallationId();
    std::string error;
    if (savesFiles() && !writeFileAtomically(file, id + "\n", &error)) Console::print("Analytics: " + error);
    return id;
}

std::string AnalyticsClient::exportRequest(const std::vector<Event>& events, const std::string& installationId)
{
    const auto& bundle = Bundle::main();
    nlohmann::json resource = nlohmann::json::array();
    resource.push_back(
        stringAttribute("service.name", bundle.infoString("CFBundleExecutable")
                                            .value_or(bundle.infoString("CFBundleName").value_or("unknown_service"))));
    if (const auto version = bundle.infoString("CFBundleShortVersionString")) {
        resource.push_back(stringAttribute("service.version", *version));
    }
    resource.push_back(stringAttribute("app.installation.id", installationId));

    nlohmann::json records = nlohmann::json::array();
    for (const auto& event : events) {
        nlohmann::json attributes = nlohmann::json::array({stringAttribute("event.name", event.name)});
        for (const auto& [key, value] : event.parameters) {
            if (key != "event.name") attributes.push_back(stringAttribute(key, value));
        }
        // 64-bit integers are strings in OTLP's JSON encoding.
        const auto nanoseconds = std::to_string(event.timeMilliseconds) + "000000";
        records.push_back({{"timeUnixNano", nanoseconds},
                           {"observedTimeUnixNano", nanoseconds},
                           {"severityNumber", kSeverityInfo},
                           {"severityText", "INFO"},
                           {"body", {{"stringValue", event.name}}},
                           {"attributes", std::move(attributes)}});
    }
    const nlohmann::json request = {
        {"resourceLogs",
         nlohmann::json::array({{{"resource", {{"attributes", std::move(resource)}}},
                                 {"scopeLogs", nlohmann::json::array({{{"scope", {{"name", "analytics"}}},
                                                                       {"logRecords", std::move(records)}}})}}})}};
    return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Milliseconds> AnalyticsClient::retryAfter(const std::string& value, std::int64_t nowSeconds)
{
    if (value.empty()) return std::nullopt;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (value.size() > 9) return std::int64_t{999'999'999} * 1000;
        return std::stoll(value) * 1000;
    }
    // An HTTP date, as IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") writes it; read
    // without the locale, whose month names may be another language's.
    char weekday[4] = {};
    char month[4] = {};
    std::tm time{};
    int consumed = 0;
    if (std::sscanf(value.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d GMT%n", weekday, &time.tm_mday, month,
                    &time.tm_year, &time.tm_hour, &time.tm_min, &time.tm_sec, &consumed) != 7 ||
        static_cast<std::size_t>(consumed) != value.size()) {
        return std::nullopt;
    }
    static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const auto found = std::strlen(month) == 3 ? kMonths.find(month) : std::string_view::npos;
    if (found == std::string_view::npos || found % 3 != 0) return std::nullopt;
    time.tm_mon = static_cast<int>(found / 3);
    time.tm_year -= 1900;
    const std::int64_t at = ::timegm(&time);
    return std::max<std::int64_t>(0, at - nowSeconds) * 1000;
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
    if (installationId_.empty()) installationId_ = installationId();
    const std::vector<Event> batch(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(count));

    inFlightCount_ = count;
    sendingBatch_ = true;
    sending_ = InFlightInput::begin();
    const auto weak = std::weak_ptr<AnalyticsClient*>(self_);
    if (!network_) {
        MainQueue::main().post([weak, count] {
            if (const auto self = weak.lock()) (*self)->finishBatch(count, 0, HttpBackend::kUnavailable, {}, {});
        });
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = logsUrl_;
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = exportRequest(batch, installationId_);
    HttpFetchOptions limits;
    limits.client = "Analytics";
    limits.deadline = options_.requestTimeout;
    limits.maximumBodyBytes = kMaximumCollectorAnswerBytes;
    // A collector that moved must be configured anew; the batch is not sent on to elsewhere.
    limits.redirects = HttpRedirectRule::Never;

    fetch_ = HttpFetch::start(*network_, std::move(request), limits, [count, weak](HttpFetchResult result) {
        const int status = result.ok() ? result.status : 0;
        MainQueue::main().post([weak, count, status, result = std::move(result)] {
            if (const auto self = weak.lock()) {
                (*self)->finishBatch(count, status, result.error, result.retryAfter, result.body);
            }
        });
    });
}

void AnalyticsClient::dropSent(std::size_t sent)
{
    outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(std::min(sent, outbox_.size())));
    saveOutbox();
    if (!outbox_.empty()) scheduleSend(outbox_.size() >= options_.batchSize ? 0 : options_.batchDelay);
}

void AnalyticsClient::finishBatch(std::size_t sent, int status, const std::string& error,
                                  const std::string& retryAfterValue, const std::string& answer)
{
    fetch_.reset();
    sendingBatch_ = false;
    inFlightCount_ = 0;
    sending_.release();
    if (status >= 200 && status < 300) {
        failures_ = 0;
        // A collector that took the request but not every record says so, and will not
        // take those records later either.
        if (const auto rejected = rejectedRecords(answer)) {
            Console::print("Analytics: the collector rejected " + rejected->first + " of " + std::to_string(sent) +
                           " events" + (rejected->second.empty() ? std::string() : ": " + rejected->second));
        }
        dropSent(sent);
        return;
    }
    if (status >= 400 && status < 500 && status != 429) {
        failures_ = 0;
        Console::print("Analytics: the collector refused " + std::to_string(sent) + " events (status " +
                       std::to_string(status) + "); dropped them (they stay in " + logFile_.string() + ")");
        dropSent(sent);
        return;
    }
    ++failures_;
    Milliseconds backoff = options_.firstBackoff;
    for (int step = 1; step < failures_ && backoff < options_.mostBackoff; ++step) backoff *= 2;
    backoff = std::min(backoff, options_.mostBackoff);
    if (const auto asked = retryAfter(retryAfterValue, Clock::current().wallSeconds())) {
        backoff = std::clamp(*asked, kLeastRetryAfter, options_.mostRetryAfter);
    }
    const std::string why = status > 0 ? "status " + std::to_string(status) : error;
    Console::print("Analytics: the collector did not take " + std::to_string(sent) + " events (" + why +
                   "); retrying in " + std::to_string(backoff) + " ms");
    sendScheduled_ = false;
    scheduleSend(backoff);
}

}  // namespace platform
