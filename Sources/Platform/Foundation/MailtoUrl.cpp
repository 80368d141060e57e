#include "Platform/Foundation/MailtoUrl.h"

namespace platform {

namespace {
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void appendEncoded(std::string& out, std::string_view text, bool isAddress)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // Where `char` is signed, a byte above 0x7F would give a negative index into `kHex`. As
        // unsigned, 0xC3 picks entries 12 and 3 and becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || (isAddress && c == '@')) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
}

// The length of the control character at `index` of UTF-8 `text`: 1 for C0 and DEL, 2
// for C1 (U+0080 to U+009F), 0 for anything else.
std::size_t controlLength(std::string_view text, std::size_t index)
{
    const auto c = static_cast<unsigned char>(text[index]);
    if (c < 0x20 || c == 0x7f) return 1;
    if (c == 0xc2 && index + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[index + 1]);
        if (next >= 0x80 && next <= 0x9f) return 2;
    }
    return 0;
}

// Lone LF and lone CR become CRLF; CRLF and tabs stay; other control characters go.
std::string bodyText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char ch = text[index];
        if (ch == '\r') {
            out += "\r\n";
            if (index + 1 < text.size() && text[index + 1] == '\n') ++index;
        } else if (ch == '\n') {
            out += "\r\n";
        } else if (ch == '\t') {
            out.push_back(ch);
        } else if (const auto control = controlLength(text, index); control > 0) {
            index += control - 1;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Dot-separated, non-empty parts, each byte of which passes `allowed`; bytes from 0x80 on
// (UTF-8 letters) pass, C1 control characters do not.
template <class Allowed>
bool isDotSeparated(std::string_view text, Allowed allowed)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto c = static_cast<unsigned char>(text[index]);
        if (controlLength(text, index) > 0) return false;
        if (c != '.' && c < 0x80 && !allowed(c)) return false;
    }
    return true;
}

bool isAlphanumeric(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string mailtoUrl(const std::vector<std::string>& recipients, std::string_view subject, std::string_view body)
{
    std::string url = "mailto:";
    bool first = true;
    for (const auto& recipient : recipients) {
        if (!isMailAddress(recipient)) continue;
        if (!first) url.push_back(',');
        appendEncoded(url, recipient, true);
        first = false;
    }
    char separator = '?';
    if (!subject.empty()) {
        url += separator;
        url += "subject=";
        appendEncoded(url, headerFieldText(subject), false);
        separator = '&';
    }
    if (!body.empty()) {
        url += separator;
        url += "body=";
        appendEncoded(url, bodyText(body), false);
    }
    return url;
}

bool isMailAddress(std::string_view address)
{
    const auto at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    // The atext of RFC 5322 but "?" and "&".
    const auto isAtom = [](unsigned char c) {
        return isAlphanumeric(c) ||
               std::string_view("!#$%'*+-/=^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
    };
    const auto isLabel = [](unsigned char c) { return isAlphanumeric(c) || c == '-'; };
    return isDotSeparated(address.substr(0, at), isAtom) && isDotSeparated(address.substr(at + 1), isLabel);
}

std::string headerFieldText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool inControls = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (const auto control = controlLength(text, index); control > 0) {
            if (!inControls) out.push_back(' ');
            inControls = true;
            index += control - 1;
            continue;
        }
        inControls = false;
        out.push_back(text[index]);
    }
    return out;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Both digits must exist: "%41" gives 4 * 16 + 1 = 65, "A", while a trailing "%4" is
        // copied unchanged.
        if (text[index] == '%' && index + 2 < text.size()) {
            const int high = hexValue(text[index + 1]);
            const int low = hexValue(text[index + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                index += 2;
                continue;
            }
        }
        out.push_back(text[index]);
    }
    return out;
}

}  // namespace platform
