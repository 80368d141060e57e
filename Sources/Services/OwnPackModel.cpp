#include "Services/OwnPackModel.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Foundation/UnicodeText.h"

using platform::UnicodeText;

std::string OwnPackProblem::description() const
{
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where byte `offset` of `text` (valid UTF-8 up to it) is: 1-based line and column.
std::pair<int, int> positionOf(std::string_view text, std::size_t offset)
{
    int line = 1;
    int column = 1;
    for (std::size_t index = 0; index < offset && index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

// The offset of the first control character of `text` (C0, DEL, C1),
// with the code point found there.
std::optional<std::pair<std::size_t, unsigned>> firstControlCharacter(std::string_view text)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x20 || byte == 0x7F) return std::pair{index, unsigned{byte}};
        // U+0080 to U+009F are C2 80 to C2 9F.
        if (byte == 0xC2 && index + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[index + 1]);
            if (next >= 0x80 && next <= 0x9F) return std::pair{index, unsigned{next}};
        }
    }
    return std::nullopt;
}

std::string codePointName(unsigned codePoint)
{
    char digits[8] = {};
    const auto end = std::to_chars(digits, digits + sizeof digits, codePoint, 16).ptr;
    std::string hex(digits, end);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    return "U+" + std::string(4 - std::min<std::size_t>(4, hex.size()), '0') + hex;
}

bool isSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string asciiLowercase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

bool endsWithJson(const std::string& fileName)
{
    return asciiLowercase(std::filesystem::path(fileName).extension().string()) == ".json";
}

// Checks the pieces of a pack in order; the first problem wins.
class Checker {
public:
    Checker(std::string_view text, std::string file) : text_(text), file_(std::move(file)) {}

    OwnPackProblem at(std::size_t offset, std::string message) const
    {
        const auto [line, column] = positionOf(text_, offset);
        return {file_, line, column, std::move(message)};
    }

    // A problem with the title found at `offset`, if any.
    std::optional<OwnPackProblem> title(std::string_view title, std::size_t offset) const
    {
        if (const auto control = firstControlCharacter(title)) {
            return at(offset, "control character " + codePointName(control->second) + " in the title");
        }
        const std::size_t length = UnicodeText::characterCount(title);
        if (length > OwnPackModel::kMaximumTitleLength) {
            return at(offset, "the title is " + std::to_string(length) + " characters long; at most " +
                                  std::to_string(OwnPackModel::kMaximumTitleLength));
        }
        return std::nullopt;
    }

    // A problem with the card found at `offset` that would be card number `count`.
    std::optional<OwnPackProblem> card(std::string_view card, std::size_t offset, std::size_t count) const
    {
        if (count > OwnPackModel::kMaximumCards) {
            return at(offset, "more than " + std::to_string(OwnPackModel::kMaximumCards) + " cards");
        }
        if (auto problem = OwnPackModel::cardProblem(card)) return at(offset, std::move(*problem));
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::string file_;
};

OwnPackModel::Parsed parseText(std::string_view text, const std::string& file)
{
    const Checker check(text, file);
    OwnPackModel pack;
    bool hasTitle = false;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::string_view raw = text.substr(lineStart, lineEnd - lineStart);
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        const std::string_view line = trimmed(raw);
        const std::size_t offset = lineStart + static_cast<std::size_t>(line.data() - raw.data());
        lineStart = lineEnd + 1;
        if (const auto control = firstControlCharacter(line)) {
            return check.at(offset + control->first, "control character " + codePointName(control->second));
        }
        if (line.empty() || line.front() == '#') continue;

        const std::string lower = asciiLowercase(line.substr(0, 5));
        // Among the cards, only a line naming a mode is taken for a misplaced mode line;
        // "Mode: beast when hungry" is a card.
        const std::string_view value = lower == "mode:" ? trimmed(line.substr(5)) : std::string_view();
        const auto named = lower == "mode:" ? gameModeNamed(asciiLowercase(value)) : std::nullopt;
        if (lower == "mode:" && (pack.cards.empty() || named)) {
            const std::size_t valueOffset = offset + static_cast<std::size_t>(value.data() - line.data());
            if (!pack.cards.empty()) return check.at(offset, "the mode line must come before the first card");
            if (pack.mode) return check.at(offset, "a second mode line");
            if (!named) {
                return check.at(valueOffset, "unknown mode \"" + std::string(value) + "\" (zarvish or tessarin)");
            }
            pack.mode = named;
            continue;
        }
        if (!hasTitle) {
            if (auto problem = check.title(line, offset)) return *problem;
            pack.title = line;
            hasTitle = true;
            continue;
        }
        if (auto problem = check.card(line, offset, pack.cards.size() + 1)) return *problem;
        pack.cards.emplace_back(line);
    }
    if (!hasTitle) return check.at(0, "no title: the first line that is not a comment names the pack");
    if (pack.cards.empty()) return check.at(text.size(), "no cards: every line after the title is one card");
    return pack;
}

// The byte offsets at which the elements of the array opening at `open` start, found by
// walking the text outside strings (the text parses as JSON by now).
std::vector<std::size_t> elementOffsets(std::string_view text, std::size_t open)
{
    std::vector<std::size_t> offsets;
    int depth = 0;
    bool expectElement = true;
    platform::forEachOutsideJsonStrings(text, open, [&](std::size_t index, char character) {
        if (character == ' ' || character == '\t' || character == '\n' || character == '\r') return true;
        if (depth == 1 && expectElement && character != ']') {
            offsets.push_back(index);
            expectElement = false;
        }
        if (character == '[' || character == '{') {
            ++depth;
        } else if (character == ']' || character == '}') {
            if (--depth == 0) return false;
        } else if (character == ',' && depth == 1) {
            expectElement = true;
        }
        return true;
    });
    return offsets;
}

// The offset of the value of the top-level member `key` of the object in `text`.
std::optional<std::size_t> memberOffset(std::string_view text, std::string_view key)
{
    const auto object = text.find('{');
    if (object == std::string_view::npos) return std::nullopt;
    // The members are the elements of the object: "key" : value, walked like an array.
    const std::string quoted = "\"" + std::string(key) + "\"";
    for (const std::size_t start : elementOffsets(text, object)) {
        if (text.compare(start, quoted.size(), quoted) != 0) continue;
        const auto colon = text.find(':', start + quoted.size());
        if (colon == std::string_view::npos) return std::nullopt;
        std::size_t value = colon + 1;
        while (value < text.size() && std::string_view(" \t\r\n").find(text[value]) != std::string_view::npos) ++value;
        return value;
    }
    return std::nullopt;
}

// "parse error at line 3, column 7: syntax error while parsing ..." as a problem there.
OwnPackProblem syntaxProblem(const std::string& what, const std::string& file)
{
    OwnPackProblem problem{file, 1, 1, "not valid JSON"};
    const auto atLine = what.find("at line ");
    const auto atColumn = what.find(", column ");
    if (atLine == std::string::npos || atColumn == std::string::npos) return problem;
    problem.line = std::max(1, std::atoi(what.c_str() + atLine + 8));
    problem.column = std::max(1, std::atoi(what.c_str() + atColumn + 9));
    const auto detail = what.find(": ", atColumn);
    if (detail != std::string::npos) {
        std::string text = what.substr(detail + 2);
        // The strict parser wraps the parser's own words in parentheses.
        if (text.ends_with(")")) text.pop_back();
        problem.message += ": " + text;
    }
    return problem;
}

OwnPackModel::Parsed parseJsonPack(std::string_view text, const std::string& file)
{
    const Checker check(text, file);
    platform::DecodingError error;
    const auto json = platform::parseJson(text, &error);
    if (!json) return syntaxProblem(error.description, file);

    OwnPackModel pack;
    const nlohmann::json* cards = nullptr;
    std::size_t cardsOffset = text.find_first_not_of(" \t\r\n");
    if (json->is_array()) {
        pack.title = std::filesystem::path(file).stem().string();
        cards = &*json;
    } else if (json->is_object()) {
        const auto title = json->find("title");
        if (title == json->end() || !title->is_string()) {
            return check.at(cardsOffset, "the object needs a \"title\" text");
        }
        const std::size_t titleOffset = memberOffset(text, "title").value_or(0);
        pack.title = std::string(trimmed(title->get<std::string>()));
        if (pack.title.empty()) return check.at(titleOffset, "empty title");
        if (auto problem = check.title(pack.title, titleOffset)) return *problem;
        if (const auto mode = json->find("mode"); mode != json->end() && !mode->is_null()) {
            pack.mode = mode->is_string() ? gameModeNamed(asciiLowercase(mode->get<std::string>())) : std::nullopt;
            if (!pack.mode) {
                return check.at(memberOffset(text, "mode").value_or(0), "unknown mode (zarvish or tessarin)");
            }
        }
        const auto found = json->find("cards");
        if (found == json->end() || !found->is_array()) {
            return check.at(cardsOffset, "the object needs \"cards\", an array of card texts");
        }
        cards = &*found;
        cardsOffset = memberOffset(text, "cards").value_or(0);
    } else {
        return check.at(cardsOffset, "an array of card texts or an object with \"title\" and \"cards\" expected");
    }

    const auto offsets = elementOffsets(text, cardsOffset);
    for (std::size_t index = 0; index < cards->size(); ++index) {
        const std::size_t offset = index < offsets.size() ? offsets[index] : cardsOffset;
        const auto& element = (*cards)[index];
        if (!element.is_string()) return check.at(offset, "a card must be a text");
        const std::string_view card = trimmed(element.get_ref<const std::string&>());
        if (auto problem = check.card(card, offset, index + 1)) return *problem;
        pack.cards.emplace_back(card);
    }
    if (pack.cards.empty()) return check.at(cardsOffset, "no cards");
    return pack;
}

}  // namespace

OwnPackModel::Parsed OwnPackModel::parse(std::string_view contents, const std::string& fileName)
{
    if (contents.size() > kMaximumFileBytes) {
        return OwnPackProblem{fileName, 1, 1, "larger than " + std::to_string(kMaximumFileBytes) + " bytes"};
    }
    if (contents.starts_with(kByteOrderMark)) contents.remove_prefix(kByteOrderMark.size());
    if (const auto invalid = UnicodeText::firstInvalidUtf8(contents)) {
        const auto [line, column] = positionOf(contents, *invalid);
        return OwnPackProblem{fileName, line, column, "not UTF-8 text"};
    }
    return endsWithJson(fileName) ? parseJsonPack(contents, fileName) : parseText(contents, fileName);
}

std::optional<std::string> OwnPackModel::cardProblem(std::string_view card)
{
    if (card.empty()) return "empty card";
    if (UnicodeText::firstInvalidUtf8(card)) return "not UTF-8 text";
    if (const auto control = firstControlCharacter(card)) return "control character " + codePointName(control->second);
    const std::size_t length = UnicodeText::characterCount(card);
    if (length > kMaximumCardLength) {
        return "the card is " + std::to_string(length) + " characters long; at most " +
               std::to_string(kMaximumCardLength);
    }
    return std::nullopt;
}

OwnPackModel::Parsed OwnPackModel::read(const std::filesystem::path& path)
{
    const std::string fileName = path.filename().string();
    std::string problem;
    const auto contents = platform::readFile(path, kMaximumFileBytes, &problem);
    if (!contents) return OwnPackProblem{fileName, 1, 1, problem.empty() ? "no such file" : problem};
    return parse(*contents, fileName);
}

std::optional<OwnPackModel> OwnPackModel::decodeStored(std::string_view text, std::string* problem)
{
    auto decoded = platform::decodeJson(text, [](const platform::JsonReader& reader) {
        OwnPackModel pack{reader["title"].string(), std::nullopt, reader["cards"].stringArray()};
        const auto mode = reader["mode"];
        pack.mode = gameModeNamed(mode.string());
        if (!pack.mode) mode.fail("not a mode");
        return pack;
    });
    if (!decoded) {
        if (problem) *problem = decoded.error().description;
        return std::nullopt;
    }
    return std::move(decoded).value();
}

std::string OwnPackModel::storedForm() const
{
    nlohmann::json object = {{"title", title}, {"cards", cards}};
    if (mode) object["mode"] = std::string(gameModeName(*mode));
    return object.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}
