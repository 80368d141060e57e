#include "Platform/Foundation/UserDefaults.h"

#include <memory>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
std::unique_ptr<UserDefaults>& standardStore()
{
    static std::unique_ptr<UserDefaults> store;
    return store;
}

UserDefaults::Values decodeValues(const JsonReader& reader)
{
    if (!reader.json().is_object()) reader.fail("expected an object of strings");
    UserDefaults::Values values;
    for (const auto& [key, value] : reader.json().items()) {
        values.emplace(key, reader[key].string());
    }
    return values;
}
}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

UserDefaults& UserDefaults::standard()
{
    auto& store = standardStore();
    if (!store) store = std::make_unique<UserDefaults>(AppPaths::dataDirectory() / "UserDefaults.json");
    return *store;
}

void UserDefaults::resetStandard() { standardStore().reset(); }

void UserDefaults::load()
{
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) return;

    const auto text = readFile(file_);
    auto decoded = text ? decodeJson(*text, decodeValues) : Decoded<Values>(DecodingError{"cannot read the file"});
    if (decoded) {
        values_ = std::move(decoded).value();
        return;
    }

    const auto aside = std::filesystem::path(
        file_.string() + ".unreadable-" + std::to_string(SystemClock().wallMilliseconds()));
    std::filesystem::rename(file_, aside, error);
    if (error) {
        Console::print("UserDefaults: " + file_.string() + " is unreadable (" + decoded.error().description +
                       ") and could not be moved aside to " + aside.string() + "; starting empty");
    } else {
        Console::print("UserDefaults: " + file_.string() + " is unreadable (" + decoded.error().description +
                       "); moved it to " + aside.string() + " and started empty");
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
    const auto found = values_.find(key);
    if (found != values_.end() && found->second == value) return;
    values_.insert_or_assign(std::string(key), std::string(value));
    save();
}

void UserDefaults::removeObject(std::string_view key)
{
    const auto found = values_.find(key);
    if (found == values_.end()) return;
    values_.erase(found);
    save();
}

void UserDefaults::save()
{
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : values_) json[key] = value;
    std::string error;
    if (!writeFileAtomically(file_, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error)) {
        Console::print("UserDefaults: could not save " + file_.string() + ": " + error);
    }
}

}  // namespace platform
