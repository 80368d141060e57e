/*
 * Keeps the fetched and active values of one service address in a versioned JSON file. Loading
 * ends in one of three ways: the contents, nothing because the file is missing or belongs to
 * another address, or nothing because it could not be read or decoded, in which case it is also
 * renamed. Saving writes the whole file anew, so callers pass the complete state each time.
 */
#include "Platform/Services/RemoteConfigCache.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
// Must change with the layout: a file with any other version counts as unreadable and is moved
// aside.
constexpr std::int64_t kFormatVersion = 1;

RemoteConfigCache::Values decodeValues(const JsonReader& reader)
{
    // Checked first because items() would also walk an array, with the indices as keys.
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
}  // namespace

std::optional<RemoteConfigCache::Contents> RemoteConfigCache::load(std::string_view source) const
{
    if (!pathExists(file_)) return std::nullopt;
    std::string problem;
    const auto text = readFile(file_, kMaximumFileBytes, &problem);
    // A failed read is put in the same form as a failed decode, so both take the path below.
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
        // The error_code overload does not throw; a failed rename only changes the console line.
        std::filesystem::rename(file_, aside, error);
        Console::print("RemoteConfig: ignoring the unreadable cache " + file_.string() + " (" +
                       decoded.error().description + "); " +
                       (error ? "it could not be moved aside: " + error.message() : "moved to " + aside.string()));
        return std::nullopt;
    }
    // The other address's file stays where it is until the next save replaces it.
    if (decoded.value().source != source) return std::nullopt;
    return decoded.value();
}

bool RemoteConfigCache::save(const Contents& contents) const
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
    // The replace handler turns invalid UTF-8 into the replacement character, where the default
    // one would make dump throw.
    if (writeFileAtomically(file_, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error))
        return true;
    Console::print("RemoteConfig: cannot save the cache: " + error);
    return false;
}

}  // namespace platform
