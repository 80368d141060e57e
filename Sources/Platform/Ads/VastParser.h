#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "Platform/Ads/VastDocument.h"

namespace platform {

// Why a document is not usable VAST: the VAST error code (100 not XML, 101 not VAST,
// 102 a version other than 2 to 4) and a text for people.
struct VastParseError {
    int code = 0;
    std::string description;
};

// Parses VAST 2 to 4 documents. Hostile input is refused, not followed: a document type
// declaration (entities) is an error, and so is nesting deeper than a VAST document ever
// needs. Unknown elements are skipped. Pure; any thread.
class VastParser {
public:
    [[nodiscard]] static std::variant<VastDocument, VastParseError> parse(std::string_view xml);
};

}  // namespace platform
