#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/RemoteConfig/RemoteConfigCache.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"

namespace platform {

struct RemoteConfigDocumentFetch;

// The part shared by the services that answer one JSON document whose members are the
// keys: the fetched and active values, the expiration, activation, the listeners and the
// cache across launches. A service subclass only obtains the document and announces
// changes.
class RemoteConfigDocumentClient : public RemoteConfigClient {
public:
    using Values = RemoteConfigCache::Values;

    // Fetches for announced updates start at least this far apart (see
    // `serviceAnnouncedUpdate`).
    static constexpr Milliseconds kMinimumUpdateSpacing = 1000;
    // Documents from this size on are parsed on a worker thread.
    static constexpr std::size_t kBackgroundParseBytes = 64 * 1024;

    ~RemoteConfigDocumentClient() override;

    void setMinimumFetchInterval(std::int64_t seconds) override;
    [[nodiscard]] std::int64_t minimumFetchInterval() const override { return minimumFetchInterval_; }
    void fetch(std::int64_t expirationSeconds, FetchCompletion completion) override;
    void activate(ActivateCompletion completion) override;
    void fetchAndActivate(FetchCompletion completion) override;
    void rejectActivatedValues() override;
    [[nodiscard]] std::string string(std::string_view key) const override;
    [[nodiscard]] std::string bytes(std::string_view key) const override;
    [[nodiscard]] ListenerRegistration addOnConfigUpdateListener(UpdateListener listener) override;

    // The values of a configuration document: a JSON object whose members are the keys.
    // Text members read as themselves, other members as their compact JSON text, null
    // members are left out. Anything else fails with a readable description.
    [[nodiscard]] static std::optional<Values> parseDocument(std::string_view text, std::string& error);

protected:
    friend struct RemoteConfigDocumentFetch;  // the HTTP services' shared request

    // What the service answered to one request for the document.
    struct DocumentAnswer {
        enum class Kind { Document, NotModified, Failure };
        Kind kind = Kind::Failure;
        std::string text;        // Document: the document
        std::string validator;   // Document: its validator (an ETag), empty when none
        std::string error;       // Failure: what went wrong, readable
        bool announced = false;  // Failure: the service printed its console line already
    };
    using AnswerHandler = std::function<void(DocumentAnswer answer)>;

    // `source` names the service (its address); `cacheFile`, when given, keeps the values
    // across launches, for this source only.
    RemoteConfigDocumentClient(std::string source, std::optional<std::filesystem::path> cacheFile);

    // Asks the service for the document. `validator` is the validator of the fetched values
    // held (empty when none or nothing is held), for a conditional request. The subclass
    // calls `answer` exactly once, later, on the main thread; never after it is destroyed.
    virtual void requestDocument(const std::string& validator, AnswerHandler answer) = 0;

    // Called when the first listener is added and after the last one is removed: the
    // subclass starts and stops following the service's change announcements.
    virtual void startUpdates() {}
    virtual void stopUpdates() {}

    // The subclass announces that the service may hold new values: the client fetches
    // (whatever the expiration) and tells the listeners what changed. A failure is printed
    // once, not again while each further fetch fails the same way. Announcements are
    // coalesced: at most one fetch is in flight and one waits, and fetches for
    // announcements start at least `kMinimumUpdateSpacing` apart.
    void serviceAnnouncedUpdate();

    [[nodiscard]] const std::string& source() const { return source_; }

private:
    // An answer with its document parsed.
    struct ParsedAnswer {
        DocumentAnswer::Kind kind = DocumentAnswer::Kind::Failure;
        Values values;
        std::string validator;
        std::string error;
        bool announced = false;
    };
    [[nodiscard]] static ParsedAnswer parse(DocumentAnswer answer);

    void startRequest();
    void startUpdateRequestWhenSpaced();
    void finishRequest(DocumentAnswer answer);
    void completeRequest(ParsedAnswer answer);
    void notifyListeners(std::set<std::string> keys, std::optional<std::string> error);
    void removeListener(std::uint64_t id);
    void save();
    [[nodiscard]] bool isFresh(std::int64_t expirationSeconds) const;

    std::string source_;
    std::optional<RemoteConfigCache> cache_;
    std::int64_t minimumFetchInterval_ = kDefaultMinimumFetchIntervalSeconds;

    bool hasFetched_ = false;
    std::int64_t fetchTime_ = 0;
    std::string etag_;
    Values fetched_;
    Values active_;
    Values previousActive_;            // active before the last activation that changed them
    std::optional<Values> rejected_;   // the values last rejected, while the service still answers them
    std::string lastFailure_;          // the failure last printed, until a fetch succeeds
    std::int64_t savedFetchTime_ = 0;  // the fetch time the cache holds

    bool requestInFlight_ = false;
    bool requestCarriesUpdate_ = false;
    bool updateWanted_ = false;
    bool spacingTaskPending_ = false;
    std::optional<Milliseconds> lastUpdateRequest_;
    std::vector<FetchCompletion> waiting_;

    std::map<std::uint64_t, UpdateListener> listeners_;
    std::uint64_t nextListenerId_ = 1;

    // Posted tasks and registrations hold this weakly so that they do nothing once the
    // client has gone.
    std::shared_ptr<RemoteConfigDocumentClient*> lifetime_;
};

}  // namespace platform
