#pragma once

#include <optional>
#include <string_view>

// The two game modes: the Zarvish statements and the Tessarin questions.
enum class GameMode { Zarvish, Tessarin };

// "zarvish" or "tessarin", as pack files and messages name the modes.
[[nodiscard]] std::string_view gameModeName(GameMode mode);
[[nodiscard]] std::optional<GameMode> gameModeNamed(std::string_view name);
