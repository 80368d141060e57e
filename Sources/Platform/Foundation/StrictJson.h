#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// Why a document could not be decoded: where (a member path such as `$[3].data[1]`)
// and what was expected there.
struct DecodingError {
    std::string description;
};

// The outcome of a strict decoding: a value or a `DecodingError`.
template <class T>
class Decoded {
public:
    Decoded(T value) : outcome_(std::move(value)) {}              // NOLINT: implicit on purpose
    Decoded(DecodingError error) : outcome_(std::move(error)) {}  // NOLINT

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(outcome_); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const T& value() const& { return std::get<T>(outcome_); }
    [[nodiscard]] T&& value() && { return std::get<T>(std::move(outcome_)); }
    [[nodiscard]] const DecodingError& error() const { return std::get<DecodingError>(outcome_); }
    [[nodiscard]] std::optional<T> optional() const { return ok() ? std::optional<T>(value()) : std::nullopt; }

private:
    std::variant<T, DecodingError> outcome_;
};

// A read-only view of one JSON value at a path, with strict typed reads: a string
// member must be a string, an integer must be a JSON integer (3.5 and "3" are refused),
// a boolean must be true or false (1 is refused). Members that no read asks for are
// ignored. A failed read throws inside `decodeJson`, which turns it into a
// `DecodingError`; readers are meant to be used only inside a decode function.
class JsonReader {
public:
    JsonReader(const nlohmann::json& json, std::string path) : json_(&json), path_(std::move(path)) {}

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const nlohmann::json& json() const { return *json_; }

    // A member that must be present.
    [[nodiscard]] JsonReader operator[](std::string_view key) const;
    // A member that may be absent (or null).
    [[nodiscard]] std::optional<JsonReader> optionalMember(std::string_view key) const;

    [[nodiscard]] std::string string() const;
    [[nodiscard]] std::int64_t integer() const;
    [[nodiscard]] double number() const;  // an integer or a floating-point number
    [[nodiscard]] bool boolean() const;
    [[nodiscard]] std::vector<std::string> stringArray() const;

    // Decodes each element of an array with `decodeElement(const JsonReader&)`.
    template <class F>
    [[nodiscard]] auto array(F&& decodeElement) const
    {
        using Element = decltype(decodeElement(std::declval<const JsonReader&>()));
        requireArray();
        std::vector<Element> elements;
        elements.reserve(json_->size());
        for (std::size_t index = 0; index < json_->size(); ++index) {
            elements.push_back(decodeElement(element(index)));
        }
        return elements;
    }

    // Fails the decoding at this reader's path.
    [[noreturn]] void fail(const std::string& what) const;

private:
    void requireArray() const;
    [[nodiscard]] JsonReader element(std::size_t index) const;
    [[noreturn]] void expected(const char* kind) const;

    const nlohmann::json* json_;
    std::string path_;
};

// What a document from outside may be before any tree is built from it. The depth
// bounds every walk over a parsed tree (printing, comparing, copying), so none of them
// can exhaust the stack on hostile input.
struct JsonLimits {
    static constexpr std::size_t kMaximumDepth = 64;
    static constexpr std::size_t kUnlimitedBytes = static_cast<std::size_t>(-1);

    std::size_t maximumBytes = kUnlimitedBytes;
    std::size_t maximumDepth = kMaximumDepth;
};

// Walks the JSON text `text` from byte `from`, calling `visit(index, character)` for every
// character outside strings, each string's opening quote included; what a string holds,
// its escaped quotes too, is skipped. `visit` answers false to stop the walk.
template <class Visit>
void forEachOutsideJsonStrings(std::string_view text, std::size_t from, Visit&& visit)
{
    bool inString = false;
    bool escaped = false;
    for (std::size_t index = from; index < text.size(); ++index) {
        const char character = text[index];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (character == '\\') {
                escaped = true;
            } else if (character == '"') {
                inString = false;
            }
            continue;
        }
        if (!visit(index, character)) return;
        if (character == '"') inString = true;
    }
}

namespace detail {
struct JsonDecodingFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
std::optional<nlohmann::json> parseJson(std::string_view text, DecodingError& error, JsonLimits limits = {});
}  // namespace detail

// Decodes a parsed document with `decode(const JsonReader&) -> T`.
template <class F>
[[nodiscard]] auto decodeJsonValue(const nlohmann::json& json, F&& decode)
    -> Decoded<decltype(decode(std::declval<const JsonReader&>()))>
{
    try {
        return decode(JsonReader(json, "$"));
    } catch (const detail::JsonDecodingFailure& failure) {
        return DecodingError{failure.what()};
    }
}

// Parses `text` (strict JSON: no comments, no trailing commas, within `limits`) and
// decodes it.
template <class F>
[[nodiscard]] auto decodeJson(std::string_view text, F&& decode, JsonLimits limits = {})
    -> Decoded<decltype(decode(std::declval<const JsonReader&>()))>
{
    DecodingError error;
    const auto json = detail::parseJson(text, error, limits);
    if (!json) return error;
    return decodeJsonValue(*json, std::forward<F>(decode));
}

// Parses `text` strictly; answers nothing and fills `error` when it is not JSON or breaks
// `limits`.
[[nodiscard]] std::optional<nlohmann::json> parseJson(std::string_view text, DecodingError* error = nullptr,
                                                      JsonLimits limits = {});

// The compact JSON text of `value` (as `dump()` writes it), built without recursion.
[[nodiscard]] std::string compactJsonText(const nlohmann::json& value);

}  // namespace platform
