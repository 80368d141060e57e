#pragma once

#include <string>

namespace platform {

// The reasons an ad request or presentation fails; the numbers are the error's `code`.
enum class AdErrorCode {
    InvalidRequest = 0,      // a bad ad unit id, an address that is not http(s)
    NoFill = 1,              // the source has no ad for this unit
    NetworkError = 2,        // the server could not be reached or answered with an error
    ServerError = 3,         // the answer is not a usable ad (malformed, too large, a wrapper loop)
    Timeout = 4,             // no complete answer in time
    InternalError = 5,       // the house catalogue or a creative's image cannot be used
    AdAlreadyUsed = 6,       // a full-screen ad is presented at most once
    AnotherAdOnScreen = 7,   // a full-screen ad is on screen already
    NoPresentingScreen = 8,  // no window or screen to present from
};

// An error of the ads SDK: a domain, a code and a text for people.
struct AdError {
    static constexpr const char* kDomain = "com.zarvish.ads";

    std::string domain = kDomain;
    int code = 0;
    std::string localizedDescription;

    [[nodiscard]] static AdError make(AdErrorCode code, std::string description)
    {
        return {kDomain, static_cast<int>(code), std::move(description)};
    }
    [[nodiscard]] bool is(AdErrorCode other) const { return domain == kDomain && code == static_cast<int>(other); }

    friend bool operator==(const AdError&, const AdError&) = default;
};

}  // namespace platform
