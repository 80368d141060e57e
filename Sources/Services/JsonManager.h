#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/CategoryModel.h"

// Loads card files: flat JSON arrays of card texts in the main bundle, and the packs of
// the player's own that OwnPackStore keeps ("Packs/..." entries). Stateless; nothing is
// cached, every call reads the file again.
class JsonManager {
public:
    // A card file above this size is not read (one console line); the content checker
    // warns from the soft limit on.
    static constexpr std::size_t kMaximumCardFileBytes = 1024 * 1024;
    static constexpr std::size_t kSoftMaximumCardFileBytes = 256 * 1024;

    [[nodiscard]] static JsonManager& shared();

    // The card texts of the card file `fileName`, in file order; nothing (after one
    // console line) when the file is missing or is not an array of strings.
    [[nodiscard]] std::optional<std::vector<std::string>> loadJson(std::string_view fileName) const;

    // The number of cards of a pack: the sum over its card files, a file that cannot
    // be loaded counting nothing.
    [[nodiscard]] int cardCount(const CategoryModel& category) const;
};
