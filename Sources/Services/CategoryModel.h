#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/StrictJson.h"

// One card pack of a mode's pack file.
struct CategoryModel {
    // A pack file above this size is not read (one console line); the content checker
    // warns from the soft limit on.
    static constexpr std::size_t kMaximumPackListBytes = 256 * 1024;
    static constexpr std::size_t kSoftMaximumPackListBytes = 64 * 1024;

    std::string id;
    std::string name;
    std::vector<std::string> data;  // base names of the pack's card files, in order
    std::string thumb;
    std::string iconHotContent;  // badge image name; empty means no badge

    friend bool operator==(const CategoryModel&, const CategoryModel&) = default;

    [[nodiscard]] static CategoryModel decode(const platform::JsonReader& reader);

    // The packs of the pack file `fileName` ("zarvish_pack" or "tessarin_pack") in the
    // main bundle, in file order; nothing, silently, when the file is missing or any
    // pack in it is malformed; nothing after one console line when it is too large or
    // not a regular file.
    [[nodiscard]] static std::optional<std::vector<CategoryModel>> loadList(std::string_view fileName);
};
