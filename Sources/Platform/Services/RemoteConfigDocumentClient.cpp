#include "Platform/Services/RemoteConfigDocumentClient.h"

#include <algorithm>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

void RemoteConfigClient::ListenerRegistration::remove() {
    if (!remover_) return;
    auto remover = std::move(remover_);
    remover_ = nullptr;
    remover();
}

RemoteConfigDocumentClient::RemoteConfigDocumentClient(std::string source,
                                                       std::optional<std::filesystem::path> cacheFile)
    : source_(std::move(source)), lifetime_(std::make_shared<RemoteConfigDocumentClient*>(this)) {
    if (!cacheFile) return;
    cache_.emplace(std::move(*cacheFile));
    if (auto contents = cache_->load(source_)) {
        hasFetched_ = contents->hasFetched;
        fetchTime_ = contents->fetchTime;
        etag_ = std::move(contents->etag);
        fetched_ = std::move(contents->fetched);
        active_ = std::move(contents->active);
    }
}

RemoteConfigDocumentClient::~RemoteConfigDocumentClient() = default;

std::optional<RemoteConfigDocumentClient::Values> RemoteConfigDocumentClient::parseDocument(
    std::string_view text, std::string& error) {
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

void RemoteConfigDocumentClient::setMinimumFetchInterval(std::int64_t seconds) {
    minimumFetchInterval_ = std::max<std::int64_t>(0, seconds);
}

bool RemoteConfigDocumentClient::isFresh(std::int64_t expirationSeconds) const {
    if (!hasFetched_) return false;
    const std::int64_t age = Clock::current().wallSeconds() - fetchTime_;
    // A clock set back before the fetch makes the age unknowable: treat the values as stale.
    return age >= 0 && age < expirationSeconds;
}

void RemoteConfigDocumentClient::fetch(std::int64_t expirationSeconds, FetchCompletion completion) {
    if (isFresh(expirationSeconds)) {
        MainQueue::main().post([completion = std::move(completion)] {
            if (completion) completion(FetchStatus::Success, std::nullopt);
        });
        return;
    }
    waiting_.push_back(std::move(completion));
    if (!requestInFlight_) startRequest();
}

void RemoteConfigDocumentClient::startRequest() {
    requestInFlight_ = true;
    requestCarriesUpdate_ = updateWanted_;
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

void RemoteConfigDocumentClient::finishRequest(DocumentAnswer answer) {
    requestInFlight_ = false;
    std::optional<std::string> error;
    switch (answer.kind) {
        case DocumentAnswer::Kind::Document: {
            std::string parseError;
            if (auto values = parseDocument(answer.text, parseError)) {
                fetched_ = std::move(*values);
                etag_ = std::move(answer.validator);
                hasFetched_ = true;
                fetchTime_ = Clock::current().wallSeconds();
                save();
            } else {
                error = source_ + ": " + parseError;
            }
            break;
        }
        case DocumentAnswer::Kind::NotModified:
            if (hasFetched_) {
                fetchTime_ = Clock::current().wallSeconds();
                save();
            } else {
                error = source_ + ": the service answered \"not modified\" to an unconditional request";
            }
            break;
        case DocumentAnswer::Kind::Failure:
            error = source_ + ": " + answer.error;
            break;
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
        if (error || !changed.empty()) notifyListeners(std::move(changed), error);
    }
    if (updateWanted_ || !waiting_.empty()) startRequest();
}

void RemoteConfigDocumentClient::notifyListeners(std::set<std::string> keys,
                                                 std::optional<std::string> error) {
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

void RemoteConfigDocumentClient::serviceAnnouncedUpdate() {
    if (listeners_.empty()) return;
    updateWanted_ = true;
    if (!requestInFlight_) startRequest();
}

void RemoteConfigDocumentClient::activate(ActivateCompletion completion) {
    const bool changed = hasFetched_ && fetched_ != active_;
    if (changed) {
        active_ = fetched_;
        save();
    }
    MainQueue::main().post([completion = std::move(completion), changed] {
        if (completion) completion(changed, std::nullopt);
    });
}

void RemoteConfigDocumentClient::fetchAndActivate(FetchCompletion completion) {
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
                      completion(activateError ? FetchStatus::Failure : FetchStatus::Success,
                                 std::move(activateError));
                  }
              });
          });
}

std::string RemoteConfigDocumentClient::string(std::string_view key) const {
    const auto found = active_.find(key);
    return found == active_.end() ? std::string() : found->second;
}

std::string RemoteConfigDocumentClient::bytes(std::string_view key) const {
    return string(key);
}

RemoteConfigClient::ListenerRegistration RemoteConfigDocumentClient::addOnConfigUpdateListener(
    UpdateListener listener) {
    const std::uint64_t id = nextListenerId_++;
    const bool first = listeners_.empty();
    listeners_.emplace(id, std::move(listener));
    if (first) startUpdates();
    std::weak_ptr<RemoteConfigDocumentClient*> alive = lifetime_;
    return ListenerRegistration([alive, id] {
        if (const auto self = alive.lock()) (*self)->removeListener(id);
    });
}

void RemoteConfigDocumentClient::removeListener(std::uint64_t id) {
    if (listeners_.erase(id) > 0 && listeners_.empty()) stopUpdates();
}

void RemoteConfigDocumentClient::save() const {
    if (!cache_) return;
    cache_->save({source_, hasFetched_, fetchTime_, etag_, fetched_, active_});
}

}  // namespace platform
