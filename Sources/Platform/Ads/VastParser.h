#pragma once

#include <functional>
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

// Parses VAST 2 to 4 documents. The XML must be well-formed UTF-8 (an encoding declared
// as anything else is refused). Hostile input is refused, not followed, each with error
// 100 and a description naming the limit: a document type declaration (and so any entity
// but the five predefined ones and character references), nesting deeper than
// `kMaximumDepth`, an element with more than `kMaximumAttributes` attributes, a tag
// longer than `kMaximumTagCharacters`, and a text, CDATA section or comment (or the text
// of one element and its descendants) longer than `kMaximumTextCharacters`. Element and
// attribute names are compared as written (prefixes kept). Unknown elements are skipped.
class VastParser {
public:
    using Result = std::variant<VastDocument, VastParseError>;
    using Completion = std::function<void(Result)>;

    static constexpr int kMaximumDepth = 64;
    static constexpr int kMaximumAttributes = 32;
    static constexpr int kMaximumTagCharacters = 8 * 1024;
    static constexpr int kMaximumTextCharacters = 64 * 1024;

    // Pure; any thread. Time and memory grow linearly with the document.
    [[nodiscard]] static Result parse(std::string_view xml);

    // Parses `xml` on a worker thread and hands the result to `completion` later, on the
    // main queue, never inside the call. Until `completion` has run the parse counts as
    // input in flight (InFlightInput), so a driver that settles waits for it. Main thread.
    static void parseOffMainQueue(std::string xml, Completion completion);
};

}  // namespace platform
