#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/StrictJson.h"

// One row of the settings screen's "ABOUT" group, decoded from one element of "abouts".
// Every member is a required string.
struct AboutModel {
    std::string id;    // identifies the row; no behaviour reads it
    std::string name;  // the row's text
    std::string icon;  // the row's image among the image assets
    std::string link;  // a web page's address; empty: one of the built-in actions

    friend bool operator==(const AboutModel&, const AboutModel&) = default;

    [[nodiscard]] static AboutModel decode(const platform::JsonReader& reader);
    // The rows of "abouts.json" in the main bundle; nothing, silently, when the file is
    // missing, not JSON or any row is malformed; a file larger than kMaximumFileBytes (or
    // not a regular file) is not read and is named in one console line.
    [[nodiscard]] static std::optional<std::vector<AboutModel>> loadList();

    static constexpr std::size_t kMaximumFileBytes = 256 * 1024;
};
