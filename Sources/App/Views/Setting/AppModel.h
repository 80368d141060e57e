#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/StrictJson.h"

// One row of the settings screen's "OUR APPS" group, decoded from one element of
// "our_app". Every member is a required string.
struct AppModel {
    std::string id;     // the application's store item identifier
    std::string name;   // the row's text
    std::string thumb;  // the application's picture among the image assets

    friend bool operator==(const AppModel&, const AppModel&) = default;

    [[nodiscard]] static AppModel decode(const platform::JsonReader& reader);
    // The rows of "our_app.json" in the main bundle; nothing, silently, when the file is
    // missing, not JSON or any row is malformed; a file larger than kMaximumFileBytes (or
    // not a regular file) is not read and is named in one console line.
    [[nodiscard]] static std::optional<std::vector<AppModel>> loadList();

    static constexpr std::size_t kMaximumFileBytes = 256 * 1024;
};
