#include "Platform/RemoteConfig/RemoteConfigDocumentClient.h"

#include <QThreadPool>
#include <algorithm>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

void RemoteConfigClient::ListenerRegistration::remove()
{
    if (!remover_) return;
    auto remover = std::move(remover_);
    remover_ = nullptr;
    remover();
}

RemoteConfigDocumentClient::RemoteConfigDocumentClient(std::string source,
                                                       std::optional<std::filesystem::path> cacheFile)
    : source_(std::move(source)), lifetime_(std::make_shared<RemoteConfigDocumentClient*>(this))
{
    if (!cacheFile) return;
    cache_.emplace(std::move(*cacheFile));
    if (auto contents = cache_->load(source_)) {
        hasFetched_ = contents->hasFetched;
        fetchTime_ = contents->fetchTime;
        etag_ = std::move(contents->etag);
        fetched_ = std::move(contents->fetched);
        active_ = std::move(contents->active);
        previousActive_ = active_;
        savedFetchTime_ = fetchTime_;
    }
}

RemoteConfigDocumentClient::~RemoteConfigDocumentClient() = default;

std::optional<RemoteConfigDocumentClient::Values> RemoteConfigDocumentClient::parseDocument(std::string_view text,
                                                                                            std::string& error)
{
    DecodingError decodingError;
    const auto json = platform::parseJson(text, &decodingError);
    if (!json) {
        error = "the configuration is not valid JSON: " + decodingError.description;
        return std::nullopt;
    }
    if (!json->is_object()) {
        error = "the configuration is not a JSON object of keys to values";
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, value] : json->items()) {
        if (value.is_null()) continue;
        values.emplace(key, value.is_string() ? value.get<std::string>() : compactJsonText(value));
    }
    return values;
}

void RemoteConfigDocumentClient::setMinimumFetchInterval(std::int64_t seconds)
{
    minimumFetchInterval_ = std::max<std::int64_t>(0, seconds);
}

bool RemoteConfigDocumentClient::isFresh(std::int64_t expirationSeconds) const
{
    if (!hasFetched_) return false;
    const std::int64_t age = Clock::current().wallSeconds() - fetchTime_;
    // A clock set back before the fetch makes the age unknowable: treat the values as stale.
    return age >= 0 && age < expirationSeconds;
}

void RemoteConfigDocumentClient::fetch(std::int64_t expirationSeconds, FetchCompletion completion)
{
    if (isFresh(expirationSeconds)) {
        MainQueue::main().post([completion = std::move(completion)] {
            if (completion) completion(FetchStatus::Success, std::nullopt);
        });
        return;
    }
    waiting_.push_back(std::move(completion));
    if (!requestInFlight_) startRequest();
}

void RemoteConfigDocumentClient::startRequest()
{
    requestInFlight_ = true;
    requestCarriesUpdate_ = updateWanted_;
    if (updateWanted_) lastUpdateRequest_ = MainQueue::main().clock().monotonicMilliseconds();
    updateWanted_ = false;
    std::weak_ptr<RemoteConfigDocumentClient*> alive = lifetime_;
    requestDocument(hasFetched_ ? etag_ : std::string(), [alive](DocumentAnswer answer) {
        // The answer is handled as a main-queue task of its own, wherever the service
        // produced it (a Qt signal, a worker).
        MainQueue::main().post([alive, answer = std::move(answer)]() mutable {
            if (const auto self = alive.lock()) (*self)->finishRequest(std::move(answer));
        });
    });
}

RemoteConfigDocumentClient::ParsedAnswer RemoteConfigDocumentClient::parse(DocumentAnswer answer)
{
    ParsedAnswer parsed;
    parsed.kind = answer.kind;
    parsed.validator = std::move(answer.validator);
    parsed.error = std::move(answer.error);
    parsed.announced = answer.announced;
    if (answer.kind == DocumentAnswer::Kind::Document) {
        if (auto values = parseDocument(answer.text, parsed.error)) {
            parsed.values = std::move(*values);
        } else {
            parsed.kind = DocumentAnswer::Kind::Failure;
        }
    }
    return parsed;
}

void RemoteConfigDocumentClient::finishRequest(DocumentAnswer answer)
{
    if (answer.kind != DocumentAnswer::Kind::Document || answer.text.size() < kBackgroundParseBytes) {
        completeRequest(parse(std::move(answer)));
        return;
    }
    // A large document would hold the main thread while it is parsed; the request stays
    // in flight until its values are back on the main queue.
    std::weak_ptr<RemoteConfigDocumentClient*> alive = lifetime_;
    QThreadPool::globalInstance()->start([alive, answer = std::move(answer)]() mutable {
        auto parsed = std::make_shared<ParsedAnswer>(parse(std::move(answer)));
        MainQueue::postToMain([alive, parsed] {
            if (const auto self = alive.lock()) (*self)->completeRequest(std::move(*parsed));
        });
    });
}

void RemoteConfigDocumentClient::completeRequest(ParsedAnswer answer)
{
    requestInFlight_ = false;
    std::optional<std::string> error;
    // The cache is written when what it holds changes, and for the fetch time only once a
    // minute: a service announcing changes that are none does not wear the disk.
    const auto saveUnlessRecent = [this](bool changed) {
        if (changed || fetchTime_ - savedFetchTime_ >= 60 || fetchTime_ < savedFetchTime_) save();
    };
    switch (answer.kind) {
        case DocumentAnswer::Kind::Document: {
            const bool changed = !hasFetched_ || answer.values != fetched_ || answer.validator != etag_;
            if (rejected_ && answer.values != *rejected_) rejected_.reset();
            fetched_ = std::move(answer.values);
            etag_ = std::move(answer.validator);
            hasFetched_ = true;
            fetchTime_ = Clock::current().wallSeconds();
            saveUnlessRecent(changed);
            break;
        }
        case DocumentAnswer::Kind::NotModified:
            if (hasFetched_) {
                fetchTime_ = Clock::current().wallSeconds();
                saveUnlessRecent(false);
            } else {
                error = source_ + ": the service answered \"not modified\" to an unconditional request";
            }
            break;
        case DocumentAnswer::Kind::Failure:
            error = source_ + ": " + answer.error;
            break;
    }
    if (!error) {
        lastFailure_.clear();
    } else if (*error != lastFailure_) {
        lastFailure_ = *error;
        if (!answer.announced) Console::print("RemoteConfig: the fetch failed: " + *error);
    }

    for (auto& completion : std::exchange(waiting_, {})) {
        MainQueue::main().post([completion = std::move(completion), error] {
            if (completion) completion(error ? FetchStatus::Failure : FetchStatus::Success, error);
        });
    }

    if (std::exchange(requestCarriesUpdate_, false)) {
        std::set<std::string> changed;
        if (!error) {
            for (const auto& [key, value] : fetched_) {
                const auto found = active_.find(key);
                if (found == active_.end() || found->second != value) changed.insert(key);
            }
            for (const auto& [key, value] : active_) {
                if (!fetched_.contains(key)) changed.insert(key);
            }
        }
        const bool rejectedAgain = !error && rejected_ && fetched_ == *rejected_;
        if (error || (!changed.empty() && !rejectedAgain)) notifyListeners(std::move(changed), error);
    }
    if (!waiting_.empty()) {
        startRequest();
    } else if (updateWanted_) {
        startUpdateRequestWhenSpaced();
    }
}

void RemoteConfigDocumentClient::startUpdateRequestWhenSpaced()
{
    if (requestInFlight_ || spacingTaskPending_) return;
    const Milliseconds now = MainQueue::main().clock().monotonicMilliseconds();
    const Milliseconds wait = lastUpdateRequest_ ? *lastUpdateRequest_ + kMinimumUpdateSpacing - now : 0;
    if (wait <= 0) {
        startRequest();
        return;
    }
    spacingTaskPending_ = true;
    std::weak_ptr<RemoteConfigDocumentClient*> alive = lifetime_;
    MainQueue::main().postAfter(wait, [alive] {
        const auto self = alive.lock();
        if (!self) return;
        (*self)->spacingTaskPending_ = false;
        if ((*self)->updateWanted_ && !(*self)->requestInFlight_) (*self)->startRequest();
    });
}

void RemoteConfigDocumentClient::notifyListeners(std::set<std::string> keys, std::optional<std::string> error)
{
    std::weak_ptr<RemoteConfigDocumentClient*> alive = lifetime_;
    MainQueue::main().post([alive, keys = std::move(keys), error = std::move(error)] {
        std::vector<std::uint64_t> ids;
        if (const auto self = alive.lock()) {
            for (const auto& [id, listener] : (*self)->listeners_) ids.push_back(id);
        }
        // A listener may remove listeners or even let the client go: look each one up
        // again, holding nothing of the client while it runs.
        for (const auto id : ids) {
            UpdateListener listener;
            if (const auto self = alive.lock()) {
                const auto found = (*self)->listeners_.find(id);
                if (found == (*self)->listeners_.end()) continue;
                listener = found->second;
            } else {
                return;
            }
            listener(keys, error);
        }
    });
}

void RemoteConfigDocumentClient::serviceAnnouncedUpdate()
{
    if (listeners_.empty()) return;
    updateWanted_ = true;
    startUpdateRequestWhenSpaced();
}

void RemoteConfigDocumentClient::activate(ActivateCompletion completion)
{
    const bool changed = hasFetched_ && fetched_ != active_;
    if (changed) {
        previousActive_ = std::exchange(active_, fetched_);
        save();
    }
    MainQueue::main().post([completion = std::move(completion), changed] {
        if (completion) completion(changed, std::nullopt);
    });
}

void RemoteConfigDocumentClient::fetchAndActivate(FetchCompletion completion)
{
    std::weak_ptr<RemoteConfigDocumentClient*> alive = lifetime_;
    fetch(minimumFetchInterval_,
          [alive, completion = std::move(completion)](FetchStatus status, std::optional<std::string> error) {
              const auto self = alive.lock();
              if (!self || status != FetchStatus::Success) {
                  if (completion) completion(status, std::move(error));
                  return;
              }
              (*self)->activate([completion](bool, std::optional<std::string> activateError) {
                  if (completion) {
                      completion(activateError ? FetchStatus::Failure : FetchStatus::Success, std::move(activateError));
                  }
              });
          });
}

void RemoteConfigDocumentClient::rejectActivatedValues()
{
    rejected_ = std::exchange(active_, previousActive_);
    fetched_ = active_;
    etag_.clear();
    // Stale whatever the expiration: the next fetch goes to the service.
    fetchTime_ = 0;
    save();
}

std::string RemoteConfigDocumentClient::string(std::string_view key) const
{
    const auto found = active_.find(key);
    return found == active_.end() ? std::string() : found->second;
}

std::string RemoteConfigDocumentClient::bytes(std::string_view key) const
{
    return string(key);
}

RemoteConfigClient::ListenerRegistration RemoteConfigDocumentClient::addOnConfigUpdateListener(UpdateListener listener)
{
    const std::uint64_t id = nextListenerId_++;
    const bool first = listeners_.empty();
    listeners_.emplace(id, std::move(listener));
    if (first) startUpdates();
    std::weak_ptr<RemoteConfigDocumentClient*> alive = lifetime_;
    return ListenerRegistration([alive, id] {
        if (const auto self = alive.lock()) (*self)->removeListener(id);
    });
}

void RemoteConfigDocumentClient::removeListener(std::uint64_t id)
{
    if (listeners_.erase(id) > 0 && listeners_.empty()) stopUpdates();
}

void RemoteConfigDocumentClient::save()
{
    if (!cache_) return;
    cache_->save({source_, hasFetched_, fetchTime_, etag_, fetched_, active_});
    savedFetchTime_ = fetchTime_;
}

}  // namespace platform
