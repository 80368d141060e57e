/*
 * Both operations decode the UTF-8 bytes into a `QString` first, so case mapping and trimming
 * follow Qt's Unicode tables instead of byte values.
 */
#include "Platform/Foundation/UnicodeText.h"

#include <QString>

namespace platform {

std::string UnicodeText::lowercasingFirstCharacter(const std::string& text)
{
    if (text.empty()) return text;
    QString display = QString::fromStdString(text);
    display[0] = display[0].toLower();
    return display.toStdString();
}

bool UnicodeText::isBlank(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().isEmpty();
}

}  // namespace platform
