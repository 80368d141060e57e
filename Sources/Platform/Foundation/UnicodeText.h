#pragma once

#include <cstddef>
#include <optional>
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

    // The byte offset of the first sequence in `text` that is not UTF-8 (overlong forms,
    // surrogates and code points above U+10FFFF included); nothing when all of it is.
    [[nodiscard]] static std::optional<std::size_t> firstInvalidUtf8(std::string_view text);
    // The number of characters a reader sees in valid UTF-8 `text` (grapheme clusters: an
    // emoji with its modifiers, a letter with its combining marks, count one each).
    [[nodiscard]] static std::size_t characterCount(std::string_view text);
    // The first character a reader sees in valid UTF-8 `text`; empty for empty text.
    [[nodiscard]] static std::string firstCharacter(std::string_view text);
    // `text` case-folded (simple folding), for comparisons that ignore case.
    [[nodiscard]] static std::string caseFolded(std::string_view text);
};

}  // namespace platform
