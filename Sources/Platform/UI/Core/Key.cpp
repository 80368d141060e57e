#include "Platform/UI/Core/Key.h"

#include <array>
#include <utility>

namespace platform {

namespace {
constexpr std::array<std::pair<Key, std::string_view>, 14> kNamedKeys{{
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::PageUp, "PageUp"},
    {Key::PageDown, "PageDown"},
    {Key::Space, "Space"},
    {Key::Return, "Return"},
    {Key::Escape, "Escape"},
    {Key::Tab, "Tab"},
    {Key::F11, "F11"},
    {Key::F10, "F10"},
    {Key::Delete, "Delete"},
    {Key::Menu, "Menu"},
}};
}  // namespace

std::optional<Key> keyForCharacter(char character)
{
    // Folded to upper case first, because letter keys are upper-case codes: 's' (115) becomes 'S'
    // (83).
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
    if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9')) {
        return static_cast<Key>(static_cast<unsigned char>(character));
    }
    return std::nullopt;
}

std::optional<Key> keyNamed(std::string_view name)
{
    for (const auto& [key, keyText] : kNamedKeys) {
        if (name == keyText) return key;
    }
    if (name.size() == 1) return keyForCharacter(name.front());
    return std::nullopt;
}

std::string keyName(Key key)
{
    for (const auto& [named, keyText] : kNamedKeys) {
        if (named == key) return std::string(keyText);
    }
    const auto code = static_cast<std::uint16_t>(key);
    // Named keys start at 0x100, so a code below 0x80 is taken as a character; an unnamed 200
    // gives "Key 200".
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    return "Key " + std::to_string(code);
}

}  // namespace platform
