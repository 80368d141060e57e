/*
 * Cuts an XML buffer into tokens on demand, checking its form as it goes. `next` gathers text
 * itself and hands tags to `startTag` and `endTag`, which keep the stack of open element names
 * that end-tag matching, depth and the check for unclosed elements rest on. Names and attribute
 * values are kept as views into the input, and attribute values are decoded only when asked for.
 * The first error is kept and ends the reading for good.
 */
#include "Platform/Ads/XmlPullReader.h"

#include <algorithm>

namespace platform {

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every byte from 0x80 up is accepted, so names in UTF-8 pass without being decoded. The cast is
// needed because a signed `char` would make those bytes negative and the comparison false.
bool isNameStart(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || byte >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Picks the UTF-8 length by range: 0xE9 gives the two bytes C3 A9, 0x20AC the three bytes E2 82
// AC. `decodeText` keeps `code` within 0x10FFFF, which the four-byte form can hold.
void appendUtf8(std::string& into, unsigned long code)
{
    if (code < 0x80) {
        into += static_cast<char>(code);
    } else if (code < 0x800) {
        into += static_cast<char>(0xC0 | (code >> 6));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        into += static_cast<char>(0xE0 | (code >> 12));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        into += static_cast<char>(0xF0 | (code >> 18));
        into += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    }
}
}  // namespace

int XmlPullReader::lineNumber() const
{
    const auto end = xml_.begin() + static_cast<std::ptrdiff_t>(std::min(at_, xml_.size()));
    return 1 + static_cast<int>(std::count(xml_.begin(), end, '\n'));
}

// A non-empty `error_` is the error state itself, so `what` must not be empty.
XmlPullReader::Token XmlPullReader::fail(std::string what)
{
    if (error_.empty()) error_ = std::move(what);
    return Token::Error;
}

// Appends to `into`, which may hold a partial result when false comes back. Decoded output is not
// scanned again, so `&amp;lt;` gives the four characters `&lt;`.
bool XmlPullReader::decodeText(std::string_view raw, std::string& into)
{
    for (std::size_t index = 0; index < raw.size(); ++index) {
        const char c = raw[index];
        // `next` cuts text runs before '<', so this can only hit in attribute values, where XML
        // forbids the character.
        if (c == '<') return false;
        if (c != '&') {
            into += c;
            continue;
        }
        const auto semicolon = raw.find(';', index);
        // Allows at most 11 characters between '&' and ';', so a lone '&' does not pair with a
        // semicolon far off.
        if (semicolon == std::string_view::npos || semicolon - index > 12) return false;
        const auto entity = raw.substr(index + 1, semicolon - index - 1);
        if (entity == "lt") {
            into += '<';
        } else if (entity == "gt") {
            into += '>';
        } else if (entity == "amp") {
            into += '&';
        } else if (entity == "quot") {
            into += '"';
        } else if (entity == "apos") {
            into += '\'';
        } else if (entity.size() >= 2 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            unsigned long code = 0;
            const auto digits = entity.substr(hex ? 2 : 1);
            if (digits.empty()) return false;
            for (const char digit : digits) {
                int value = -1;
                if (digit >= '0' && digit <= '9') value = digit - '0';
                if (hex && digit >= 'a' && digit <= 'f') value = digit - 'a' + 10;
                if (hex && digit >= 'A' && digit <= 'F') value = digit - 'A' + 10;
                if (value < 0) return false;
                // `&#65;` runs 6, 65 and `&#x41;` runs 4, 65; both give 'A'.
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(value);
                // Checked after each digit, so `code` is refused long before it could overflow.
                if (code > 0x10FFFF) return false;
            }
            if (code == 0) return false;
            appendUtf8(into, code);
        } else {
            return false;  // no entity is declared: there is no document type
        }
        // The loop's own increment then steps over the semicolon.
        index = semicolon;
    }
    return true;
}

XmlPullReader::Token XmlPullReader::next()
{
    if (!error_.empty()) return Token::Error;
    // A self-closing tag was reported as a start with its name left on the stack; the matching end
    // is made here, before any more input is read.
    if (pendingEnd_) {
        pendingEnd_ = false;
        name_ = open_.back();
        open_.pop_back();
        return Token::EndElement;
    }
    text_.clear();
    bool haveText = false;
    while (at_ < xml_.size()) {
        const auto rest = xml_.substr(at_);
        // This and the comment test have to come before the plain `<!` test below, which refuses
        // whatever begins that way. 9 is the length of the opening mark, and the contents are
        // taken undecoded.
        if (rest.starts_with("<![CDATA[")) {
            const auto end = rest.find("]]>");
            if (end == std::string_view::npos) return fail("a CDATA section is not closed");
            if (open_.empty()) return fail("text outside the root element");
            text_.append(rest.substr(9, end - 9));
            haveText = true;
            at_ += end + 3;
            continue;
        }
        if (rest.starts_with("<!--")) {
            // Searching from 4 keeps the dashes of the opening mark from counting as part of the
            // closing one.
            const auto end = rest.find("-->", 4);
            if (end == std::string_view::npos) return fail("a comment is not closed");
            at_ += end + 3;
            continue;
        }
        if (rest.starts_with("<?")) {
            const auto end = rest.find("?>", 2);
            if (end == std::string_view::npos) return fail("a processing instruction is not closed");
            at_ += end + 2;
            continue;
        }
        if (rest.starts_with("<!")) return fail("document type declarations are not accepted");
        if (rest.front() == '<') {
            // `at_` stays on the tag, so the gathered text goes out first and the next call reads
            // the tag. CDATA and comments do not break the run: `a`, a comment and `b` come out as
            // one text `ab`.
            if (haveText) return Token::Text;
            return rest.size() > 1 && rest[1] == '/' ? endTag() : startTag();
        }
        const auto end = std::min(rest.find('<'), rest.size());
        const auto raw = rest.substr(0, end);
        // Outside the root only blanks may stand, and they yield no token. Inside, even blank text
        // is reported.
        if (open_.empty()) {
            if (!std::all_of(raw.begin(), raw.end(), isSpace)) return fail("text outside the root element");
        } else {
            if (!decodeText(raw, text_)) return fail("an undeclared entity or a stray '&' in text");
            haveText = true;
        }
        at_ += end;
    }
    // Text goes out before the check for unclosed elements; that failure then comes with the next
    // call.
    if (haveText) return Token::Text;
    if (!open_.empty()) return fail("the document ends inside the element " + std::string(open_.back()));
    if (!sawRoot_) return fail("the document holds no element");
    return Token::EndOfDocument;
}

// `index` runs ahead and `at_` follows only once the closing '>' is found, so the line given for a
// malformed tag is the one it starts on.
XmlPullReader::Token XmlPullReader::startTag()
{
    // `sawRoot_` stays true after the root closes, so an empty stack then means the document
    // already had its one root.
    if (open_.empty() && sawRoot_) return fail("a second root element");
    std::size_t index = at_ + 1;
    const auto nameStart = index;
    if (index >= xml_.size() || !isNameStart(xml_[index])) return fail("a tag without a name");
    while (index < xml_.size() && isNameChar(xml_[index])) ++index;
    name_ = xml_.substr(nameStart, index - nameStart);
    attributes_.clear();
    while (true) {
        // Shows whether a blank was passed: an attribute must be set off by one, so `a="1"b="2"`
        // is refused, while '>' may follow directly.
        const auto before = index;
        while (index < xml_.size() && isSpace(xml_[index])) ++index;
        if (index >= xml_.size()) return fail("a tag is not closed");
        const char c = xml_[index];
        if (c == '>' || (c == '/' && index + 1 < xml_.size() && xml_[index + 1] == '>')) {
            const bool selfClosing = c == '/';
            at_ = index + (selfClosing ? 2 : 1);
            // With 64 elements open the next one is refused, a self-closing one too.
            if (static_cast<int>(open_.size()) >= kMaximumDepth) return fail("elements are nested too deeply");
            sawRoot_ = true;
            open_.push_back(name_);
            pendingEnd_ = selfClosing;
            return Token::StartElement;
        }
        if (index == before || !isNameStart(c)) return fail("a malformed attribute");
        const auto attributeStart = index;
        while (index < xml_.size() && isNameChar(xml_[index])) ++index;
        const auto attributeName = xml_.substr(attributeStart, index - attributeStart);
        while (index < xml_.size() && isSpace(xml_[index])) ++index;
        if (index >= xml_.size() || xml_[index] != '=') return fail("an attribute without a value");
        ++index;
        while (index < xml_.size() && isSpace(xml_[index])) ++index;
        if (index >= xml_.size() || (xml_[index] != '"' && xml_[index] != '\'')) {
            return fail("an attribute value without quotes");
        }
        const char quote = xml_[index++];
        // The value runs to the same kind of quote it began with, so it may hold '>' or the other
        // quote. It is stored raw, and a bad reference in it comes to light only in `attribute`.
        const auto valueEnd = xml_.find(quote, index);
        if (valueEnd == std::string_view::npos) return fail("an attribute value is not closed");
        for (const auto& [existing, value] : attributes_) {
            if (existing == attributeName) return fail("an attribute given twice");
        }
        attributes_.emplace_back(attributeName, xml_.substr(index, valueEnd - index));
        index = valueEnd + 1;
    }
}

// Names have to match byte for byte. The element is popped before the token is returned, so at an
// EndElement `depth` is already one less than at its start; `readElementText` and
// `skipCurrentElement` build on that.
XmlPullReader::Token XmlPullReader::endTag()
{
    std::size_t index = at_ + 2;
    const auto nameStart = index;
    while (index < xml_.size() && isNameChar(xml_[index])) ++index;
    const auto name = xml_.substr(nameStart, index - nameStart);
    while (index < xml_.size() && isSpace(xml_[index])) ++index;
    if (index >= xml_.size() || xml_[index] != '>') return fail("an end tag is not closed");
    if (open_.empty() || open_.back() != name) {
        return fail("the end tag " + std::string(name) + " does not match " +
                    (open_.empty() ? std::string("any open element") : std::string(open_.back())));
    }
    open_.pop_back();
    name_ = name;
    at_ = index + 1;
    return Token::EndElement;
}

// Answers for the last start tag read, as each one clears the list. A value that cannot be decoded
// comes back empty, the same as an absent one, and sets no error.
std::string XmlPullReader::attribute(std::string_view name) const
{
    for (const auto& [key, raw] : attributes_) {
        if (key != name) continue;
        std::string value;
        if (!decodeText(raw, value)) return {};
        return value;
    }
    return {};
}

// On an error this gives back what it has so far, so the caller has to look at `hasError`.
std::string XmlPullReader::readElementText()
{
    std::string collected;
    const int depth = this->depth();
    while (true) {
        const auto token = next();
        if (token == Token::Error || token == Token::EndOfDocument) return collected;
        // Added up here because `next` clears `text_` before it reads on.
        if (token == Token::Text) collected += text_;
        // For an element at depth 3, a child's end leaves 3 and reading goes on; its own end
        // leaves 2 and stops it.
        if (token == Token::EndElement && this->depth() < depth) return collected;
    }
}

// Runs the content through `next`, so skipped parts are held to the same rules on form and depth.
// An error also just returns; it stays set for the next call to report.
void XmlPullReader::skipCurrentElement()
{
    const int depth = this->depth();
    while (true) {
        const auto token = next();
        if (token == Token::Error || token == Token::EndOfDocument) return;
        if (token == Token::EndElement && this->depth() < depth) return;
    }
}

}  // namespace platform
