#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
const char* kindOf(const nlohmann::json& json)
{
    switch (json.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "an integer";
        case nlohmann::json::value_t::number_float: return "a floating-point number";
        default: return "an unsupported value";
    }
}
}  // namespace

void JsonReader::fail(const std::string& what) const { throw detail::JsonDecodingFailure(path_ + ": " + what); }

void JsonReader::expected(const char* kind) const
{
    fail(std::string("expected ") + kind + ", found " + kindOf(*json_));
}

JsonReader JsonReader::operator[](std::string_view key) const
{
    auto member = optionalMember(key);
    if (!member) fail("missing required member \"" + std::string(key) + "\"");
    return *member;
}

std::optional<JsonReader> JsonReader::optionalMember(std::string_view key) const
{
    if (!json_->is_object()) expected("an object");
    const auto found = json_->find(key);
    if (found == json_->end() || found->is_null()) return std::nullopt;
    return JsonReader(*found, path_ + "." + std::string(key));
}

std::string JsonReader::string() const
{
    if (!json_->is_string()) expected("a string");
    return json_->get<std::string>();
}

std::int64_t JsonReader::integer() const
{
    if (json_->is_number_unsigned()) {
        const auto value = json_->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT64_MAX)) fail("integer out of range");
        return static_cast<std::int64_t>(value);
    }
    if (!json_->is_number_integer()) expected("an integer");
    return json_->get<std::int64_t>();
}

double JsonReader::number() const
{
    if (!json_->is_number()) expected("a number");
    return json_->get<double>();
}

bool JsonReader::boolean() const
{
    if (!json_->is_boolean()) expected("a boolean");
    return json_->get<bool>();
}

std::vector<std::string> JsonReader::stringArray() const
{
    return array([](const JsonReader& element) { return element.string(); });
}

void JsonReader::requireArray() const
{
    if (!json_->is_array()) expected("an array");
}

JsonReader JsonReader::element(std::size_t index) const
{
    return JsonReader((*json_)[index], path_ + "[" + std::to_string(index) + "]");
}

namespace detail {
std::optional<nlohmann::json> parseJson(std::string_view text, DecodingError& error)
{
    try {
        return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const nlohmann::json::exception& failure) {
        error.description = std::string("$: not valid JSON (") + failure.what() + ")";
        return std::nullopt;
    }
}
}  // namespace detail

std::optional<nlohmann::json> parseJson(std::string_view text, DecodingError* error)
{
    DecodingError ignored;
    return detail::parseJson(text, error ? *error : ignored);
}

}  // namespace platform
