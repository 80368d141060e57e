#include "Services/GameMode.h"

std::string_view gameModeName(GameMode mode)
{
    return mode == GameMode::Zarvish ? "zarvish" : "tessarin";
}

std::optional<GameMode> gameModeNamed(std::string_view name)
{
    if (name == "zarvish") return GameMode::Zarvish;
    if (name == "tessarin") return GameMode::Tessarin;
    return std::nullopt;
}
