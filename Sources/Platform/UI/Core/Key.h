#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A key of a desktop keyboard (or a presenter remote, which sends Page Up and Page Down).
// Letters and digits are their upper-case ASCII codes, so `Key('S')` is the S key; the
// named keys lie above them.
enum class Key : std::uint16_t {
    Left = 0x100,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Space,
    Return,
    Escape,
    Tab,
    F11,
    F10,
    Delete,
    // The context-menu key of PC keyboards.
    Menu,
};

// The key of a letter (either case) or digit; nothing for any other character.
[[nodiscard]] std::optional<Key> keyForCharacter(char character);

// The modifier keys held with a key, as flags.
enum class KeyModifiers : std::uint8_t { None = 0, Shift = 1, Control = 2, Alt = 4 };

[[nodiscard]] constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b)
{
    return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// One press of a key with the modifiers held at that moment.
struct KeyPress {
    Key key = Key::Escape;
    KeyModifiers modifiers = KeyModifiers::None;

    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The names the automation driver uses: "Left", "PageDown", "Space", "F11", "S", "1", ...
// (a letter may be given in either case). Nothing for a name that is no key.
[[nodiscard]] std::optional<Key> keyNamed(std::string_view name);
[[nodiscard]] std::string keyName(Key key);

}  // namespace platform
