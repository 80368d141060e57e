#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
const char* kindOf(const nlohmann::json& json)
{
    switch (json.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a floating-point number";
        default:
            return "an unsupported value";
    }
}
}  // namespace

// Never returns. The checks in the readers rely on this: they go straight on to the conversion
// without a return of their own.
void JsonReader::fail(const std::string& what) const
{
    throw detail::JsonDecodingFailure(path_ + ": " + what);
}

void JsonReader::expected(const char* kind) const
{
    fail(std::string("expected ") + kind + ", found " + kindOf(*json_));
}

JsonReader JsonReader::operator[](std::string_view key) const
{
    // A member that is present but null also ends up reported as missing, because the look-up
    // treats the two alike.
    auto member = optionalMember(key);
    if (!member) fail("missing required member \"" + std::string(key) + "\"");
    return *member;
}

std::optional<JsonReader> JsonReader::optionalMember(std::string_view key) const
{
    // Asking a value that is not an object is an error, even for an optional member; only absence
    // or null gives nothing.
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
    // Comes first because the library's integer test also accepts unsigned values. Without the
    // range check, 9223372036854775808 would turn into a negative number.
    if (json_->is_number_unsigned()) {
        const auto value = json_->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT64_MAX)) fail("integer out of range");
        return static_cast<std::int64_t>(value);
    }
    // Floating-point values are refused even when whole, such as 3.0.
    if (!json_->is_number_integer()) expected("an integer");
    return json_->get<std::int64_t>();
}

double JsonReader::number() const
{
    // Integers pass too; beyond 2^53 the conversion to double may round them.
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
    // The index must be below the array's size, since the library does not check it on a constant
    // value.
    return JsonReader((*json_)[index], path_ + "[" + std::to_string(index) + "]");
}

namespace {
// Whether brackets nest deeper than `maximumDepth` anywhere in `text`, outside strings.
// Counts only; whether the text is JSON at all is the parser's business.
bool nestsDeeperThan(std::string_view text, std::size_t maximumDepth)
{
    std::size_t depth = 0;
    bool deeper = false;
    forEachOutsideJsonStrings(text, 0, [&](std::size_t, char character) {
        if (character == '[' || character == '{') {
            deeper = ++depth > maximumDepth;
        } else if ((character == ']' || character == '}') && depth > 0) {
            --depth;
        }
        return !deeper;
    });
    return deeper;
}
}  // namespace

namespace detail {
std::optional<nlohmann::json> parseJson(std::string_view text, DecodingError& error, JsonLimits limits)
{
    // Both limits are tested before the parser builds any value.
    if (text.size() > limits.maximumBytes) {
        error.description = "$: larger than " + std::to_string(limits.maximumBytes) + " bytes";
        return std::nullopt;
    }
    if (nestsDeeperThan(text, limits.maximumDepth)) {
        error.description = "$: nested deeper than " + std::to_string(limits.maximumDepth) + " levels";
        return std::nullopt;
    }
    try {
        // Exceptions stay on because their message goes into the description; comments in the text
        // are an error.
        return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const nlohmann::json::exception& failure) {
        error.description = std::string("$: not valid JSON (") + failure.what() + ")";
        return std::nullopt;
    }
}
}  // namespace detail

std::optional<nlohmann::json> parseJson(std::string_view text, DecodingError* error, JsonLimits limits)
{
    // Takes the description when the caller does not want it.
    DecodingError ignored;
    return detail::parseJson(text, error ? *error : ignored, limits);
}

// Walks the value with its own stack of open containers instead of recursion, so deep nesting
// cannot exhaust the call stack. For {"a":[1,2]} it opens the object, writes the key, opens the
// array as a second level, writes both numbers, then closes the levels in reverse.
std::string compactJsonText(const nlohmann::json& value)
{
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    struct Level {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
        bool first;
    };
    std::string text;
    std::vector<Level> levels;
    const auto begin = [&](const nlohmann::json& item) {
        if (item.is_object() || item.is_array()) {
            text.push_back(item.is_object() ? '{' : '[');
            levels.push_back({&item, item.cbegin(), true});
        } else {
            // With `replace`, invalid UTF-8 comes out as the replacement character instead of
            // throwing.
            text += item.dump(-1, ' ', false, replace);
        }
    };
    begin(value);
    while (!levels.empty()) {
        Level& level = levels.back();
        // An empty container gets here on its first turn and closes at once, as "[]" or "{}".
        if (level.next == level.container->cend()) {
            text.push_back(level.container->is_object() ? '}' : ']');
            levels.pop_back();
            continue;
        }
        if (!level.first) text.push_back(',');
        level.first = false;
        // Advanced before `begin`, which may grow `levels` and move the level this reference
        // points to.
        const auto item = level.next++;
        if (level.container->is_object()) {
            // Going through a JSON string gives the key its quotes and escapes.
            text += nlohmann::json(item.key()).dump(-1, ' ', false, replace);
            text.push_back(':');
        }
        begin(*item);  // may add a level: `level` is not used after this
    }
    return text;
}

}  // namespace platform
