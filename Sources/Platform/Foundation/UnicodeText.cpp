#include "Platform/Foundation/UnicodeText.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace platform {

namespace {
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

std::string UnicodeText::lowercasingFirstCharacter(const std::string& text)
{
    if (text.empty()) return text;
    QString display = QString::fromStdString(text);
    display[0] = display[0].toLower();
    return display.toStdString();
}

bool UnicodeText::isBlank(std::string_view text)
{
    return toQString(text).trimmed().isEmpty();
}

std::optional<std::size_t> UnicodeText::firstInvalidUtf8(std::string_view text)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    std::size_t index = 0;
    while (index < text.size()) {
        const unsigned char lead = byte(index);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++index;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return index;
        }
        if (index + length > text.size()) return index;
        for (std::size_t next = 1; next < length; ++next) {
            if ((byte(index + next) & 0xC0) != 0x80) return index;
            codePoint = (codePoint << 6) | (byte(index + next) & 0x3F);
        }
        const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        if (overlong || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return index;
        index += length;
    }
    return std::nullopt;
}

std::size_t UnicodeText::characterCount(std::string_view text)
{
    const QString string = toQString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    std::size_t count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

std::string UnicodeText::firstCharacter(std::string_view text)
{
    const QString string = toQString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? string.left(end).toStdString() : std::string();
}

std::string UnicodeText::caseFolded(std::string_view text)
{
    return toQString(text).toCaseFolded().toStdString();
}

}  // namespace platform
