#include "Platform/RemoteConfig/RemoteConfigCache.h"

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
constexpr std::int64_t kFormatVersion = 1;

RemoteConfigCache::Values decodeValues(const JsonReader& reader)
{
    if (!reader.json().is_object()) reader.fail("expected an object");
    RemoteConfigCache::Values values;
    for (const auto& [key, value] : reader.json().items()) values.emplace(key, reader[key].string());
    return values;
}

nlohmann::json encodeValues(const RemoteConfigCache::Values& values)
{
    auto object = nlohmann::json::object();
    for (const auto& [key, value] : values) object[key] = value;
    return object;
}

// Writes `contents` into `file`; answers the console line of a failure.
std::optional<std::string> write(const std::filesystem::path& file, const RemoteConfigCache::Contents& contents)
{
    const nlohmann::json json = {
        {"version", kFormatVersion},
        {"source", contents.source},
        {"hasFetched", contents.hasFetched},
        {"fetchTime", contents.fetchTime},
        {"etag", contents.etag},
        {"fetched", encodeValues(contents.fetched)},
        {"active", encodeValues(contents.active)},
    };
    std::string error;
    if (writeFileAtomically(file, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error))
        return std::nullopt;
    return "RemoteConfig: cannot save the cache: " + error;
}
}  // namespace

struct RemoteConfigCache::Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Contents> waiting;
    bool writing = false;
    bool stopping = false;
    // A failure while the cache goes, printed by the destructor: no task is posted then.
    std::optional<std::string> unreported;
    std::thread thread;

    void run(const std::filesystem::path& file)
    {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return waiting || stopping; });
            if (!waiting) return;
            const Contents contents = std::move(*waiting);
            waiting.reset();
            writing = true;
            lock.unlock();
            auto failure = write(file, contents);
            lock.lock();
            writing = false;
            // Decided under the lock: once the destructor has set `stopping`, nothing is posted.
            if (failure && stopping) {
                unreported = std::move(failure);
            } else if (failure) {
                MainQueue::postToMain([line = std::move(*failure)] { Console::print(line); });
            }
            changed.notify_all();
        }
    }
};

RemoteConfigCache::RemoteConfigCache(std::filesystem::path file)
    : file_(std::move(file)), writer_(std::make_unique<Writer>())
{
}

RemoteConfigCache::~RemoteConfigCache()
{
    if (!writer_->thread.joinable()) return;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->stopping = true;
    }
    writer_->changed.notify_all();
    writer_->thread.join();
    if (writer_->unreported) Console::print(*writer_->unreported);
}

std::optional<RemoteConfigCache::Contents> RemoteConfigCache::load(std::string_view source) const
{
    if (!pathExists(file_)) return std::nullopt;
    std::string problem;
    const auto text = readFile(file_, kMaximumFileBytes, &problem);
    const auto decoded = !text ? Decoded<Contents>(DecodingError{problem.empty() ? "cannot read it" : problem})
                               : decodeJson(*text, [](const JsonReader& reader) {
                                     if (reader["version"].integer() != kFormatVersion)
                                         reader["version"].fail("unknown version");
                                     Contents contents;
                                     contents.source = reader["source"].string();
                                     contents.hasFetched = reader["hasFetched"].boolean();
                                     contents.fetchTime = reader["fetchTime"].integer();
                                     contents.etag = reader["etag"].string();
                                     contents.fetched = decodeValues(reader["fetched"]);
                                     contents.active = decodeValues(reader["active"]);
                                     return contents;
                                 });
    if (!decoded) {
        const auto aside = std::filesystem::path(file_.string() + ".unreadable");
        std::error_code error;
        std::filesystem::rename(file_, aside, error);
        Console::print("RemoteConfig: ignoring the unreadable cache " + file_.string() + " (" +
                       decoded.error().description + "); " +
                       (error ? "it could not be moved aside: " + error.message() : "moved to " + aside.string()));
        return std::nullopt;
    }
    if (decoded.value().source != source) return std::nullopt;
    return decoded.value();
}

void RemoteConfigCache::save(Contents contents)
{
    if (!savesFiles()) return;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->waiting = std::move(contents);
    }
    writer_->changed.notify_all();
    if (!writer_->thread.joinable()) writer_->thread = std::thread([this] { writer_->run(file_); });
}

void RemoteConfigCache::finishSaving()
{
    std::unique_lock lock(writer_->mutex);
    writer_->changed.wait(lock, [this] { return !writer_->waiting && !writer_->writing; });
}

}  // namespace platform
