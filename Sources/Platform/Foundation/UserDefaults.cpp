#include "Platform/Foundation/UserDefaults.h"

#include <memory>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Contract.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
std::unique_ptr<UserDefaults>& standardStore()
{
    static std::unique_ptr<UserDefaults> store;
    return store;
}

// Dumping a JSON string adds the quotes and escapes; the `replace` handler puts U+FFFD for invalid
// UTF-8, where the default handler would throw.
std::string quoted(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file))
{
    load();
}

UserDefaults& UserDefaults::standard()
{
    auto& store = standardStore();
    if (!store) store = std::make_unique<UserDefaults>(AppPaths::dataDirectory() / "UserDefaults.json");
    return *store;
}

void UserDefaults::resetStandard()
{
    // This destroys the store, so a reference obtained from `standard()` earlier must not be used
    // afterwards.
    standardStore().reset();
}

void UserDefaults::load()
{
    // A missing file is an ordinary first start: nothing is moved or reported.
    if (!pathExists(file_)) return;

    std::string problem;
    const auto text = readFile(file_, kMaximumFileBytes, &problem);
    std::optional<nlohmann::json> json;
    if (text) {
        DecodingError error;
        json = parseJson(*text, &error);
        if (!json) {
            problem = error.description;
        } else if (!json->is_object()) {
            problem = "not a JSON object";
            // Emptying `json` sends an array or a bare number down the same path as a parse
            // failure.
            json.reset();
        }
    } else if (problem.empty()) {
        problem = "cannot read the file";
    }
    if (json) {
        for (auto& [key, value] : json->items()) {
            if (value.is_string()) {
                values_.emplace(key, value.get<std::string>());
            } else {
                foreign_.emplace(key, std::move(value));
            }
        }
        return;
    }

    // The file has to leave its place because the next save writes to `file_`. The time in
    // milliseconds keeps the names of successive bad files apart.
    const auto aside =
        std::filesystem::path(file_.string() + ".unreadable-" + std::to_string(SystemClock().wallMilliseconds()));
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    if (error) {
        Console::print("UserDefaults: " + file_.string() + " is unreadable (" + problem +
                       ") and could not be moved aside to " + aside.string() + "; starting empty");
    } else {
        Console::print("UserDefaults: " + file_.string() + " is unreadable (" + problem + "); moved it to " +
                       aside.string() + " and started empty");
    }
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void UserDefaults::set(std::string_view value, std::string_view key)
{
    if (!ZARVISH_EXPECTS(!key.empty(), "a setting's key is not empty")) return;
    const auto found = values_.find(key);
    if (found != values_.end() && found->second == value) return;
    values_.insert_or_assign(std::string(key), std::string(value));
    if (const auto stranger = foreign_.find(key); stranger != foreign_.end()) foreign_.erase(stranger);
    save();
}

void UserDefaults::removeObject(std::string_view key)
{
    if (!ZARVISH_EXPECTS(!key.empty(), "a setting's key is not empty")) return;
    const auto found = values_.find(key);
    const auto stranger = foreign_.find(key);
    if (found == values_.end() && stranger == foreign_.end()) return;
    if (found != values_.end()) values_.erase(found);
    if (stranger != foreign_.end()) foreign_.erase(stranger);
    save();
}

void UserDefaults::save()
{
    if (!savesFiles()) return;
    // Written by hand rather than through one tree: the foreign members go back as the
    // text they were, in key order with the store's own.
    std::map<std::string_view, std::string> members;
    for (const auto& [key, value] : values_) members.emplace(key, quoted(value));
    for (const auto& [key, value] : foreign_) members.emplace(key, compactJsonText(value));
    std::string text = "{";
    for (const auto& [key, value] : members) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += quoted(std::string(key)) + ": " + value;
    }
    text += members.empty() ? "}\n" : "\n}\n";
    std::string error;
    if (!writeFileAtomically(file_, text, &error)) {
        Console::print("UserDefaults: could not save " + file_.string() + ": " + error);
    }
}

}  // namespace platform
