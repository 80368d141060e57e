/*
 * Builds a mail link from plain text, and turns percent-encoded text back into bytes. The builder
 * joins the encoded recipients and adds the fields that are not empty, evening out the body's line
 * breaks before they are encoded. Both directions work byte by byte, so a multi-byte UTF-8
 * character becomes several escapes.
 */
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

// Lone LF and lone CR become CRLF; CRLF stays.
std::string withCrlfLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char ch = text[index];
        if (ch == '\r') {
            out += "\r\n";
            // Steps over the LF of an existing CRLF, which would otherwise come out as a second
            // line break.
            if (index + 1 < text.size() && text[index + 1] == '\n') ++index;
        } else if (ch == '\n') {
            out += "\r\n";
        } else {
            out.push_back(ch);
        }
    }
    return out;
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
        if (recipient.empty()) continue;
        // Goes by what was written, not by position: an empty first recipient leaves no leading
        // comma.
        if (!first) url.push_back(',');
        appendEncoded(url, recipient, true);
        first = false;
    }
    // The first field present takes the '?', so a body without a subject still starts the query
    // correctly.
    char separator = '?';
    if (!subject.empty()) {
        url += separator;
        url += "subject=";
        appendEncoded(url, subject, false);
        separator = '&';
    }
    if (!body.empty()) {
        url += separator;
        url += "body=";
        appendEncoded(url, withCrlfLineBreaks(body), false);
    }
    return url;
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
