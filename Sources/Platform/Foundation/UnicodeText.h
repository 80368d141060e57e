#pragma once

#include <string>
#include <string_view>

namespace platform {

// Unicode-aware operations on UTF-8 text, for code above the platform that must not
// treat text as bytes.
class UnicodeText {
public:
    // `text` with its first character in lower case ("Élan" → "élan"); the rest unchanged.
    [[nodiscard]] static std::string lowercasingFirstCharacter(const std::string& text);
    // Whether `text` holds nothing but Unicode white space (line and paragraph
    // separators included); the empty text is blank.
    [[nodiscard]] static bool isBlank(std::string_view text);
};

}  // namespace platform
