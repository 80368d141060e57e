#pragma once

#include <string>
#include <vector>

namespace platform {

// A static image of a VAST ad: a `StaticResource` of a `Companion` or `NonLinear`, with
// its click-through and click trackers.
struct VastStaticResource {
    enum class Kind { Companion, NonLinear };
    Kind kind = Kind::Companion;
    std::string uri;
    std::string creativeType;  // as the document says, e.g. "image/png"
    int width = 0;
    int height = 0;
    std::string clickThrough;
    std::vector<std::string> clickTrackers;
    std::string creativeId;
};

// One `<Ad>`: an InLine ad with its resources, or a Wrapper that points at the next
// document (`VASTAdTagURI`). Trackers are collected at every level of a wrapper chain.
struct VastAd {
    std::string id;
    bool isWrapper = false;
    std::string adTagUri;  // wrappers only
    std::string title;     // AdTitle
    std::string description;
    std::string callToAction;  // Extension of type "call_to_action"
    std::vector<std::string> impressions;
    std::vector<std::string> errors;
    std::vector<VastStaticResource> resources;
    // Click trackers of a wrapper's creatives, added to those of the ad it leads to.
    std::vector<std::string> clickTrackers;
};

// A parsed VAST document. No ads means no fill (an empty `<VAST/>`); `errors` are the
// document-level Error addresses such an answer may carry.
struct VastDocument {
    std::string version;
    std::vector<VastAd> ads;
    std::vector<std::string> errors;
};

// VAST error codes used by the SDK.
namespace vast_error {
inline constexpr int kXmlParsing = 100;
inline constexpr int kSchemaValidation = 101;
inline constexpr int kVersionNotSupported = 102;
inline constexpr int kWrapperGeneral = 300;
inline constexpr int kWrapperTimeout = 301;
inline constexpr int kWrapperLimitReached = 302;
inline constexpr int kNoAdsAfterWrapper = 303;
inline constexpr int kCompanionFetchFailed = 603;
inline constexpr int kCompanionNoSupportedResource = 604;
inline constexpr int kUndefined = 900;
}  // namespace vast_error

}  // namespace platform
