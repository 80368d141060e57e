#pragma once

namespace platform {

// The options of one ad request. A default request is what the application sends; the
// SDK adds what the consent answer says (personalised or not).
struct AdRequest {
    // Set by the SDK from the consent information when the request is made.
    bool nonPersonalized = false;
};

}  // namespace platform
