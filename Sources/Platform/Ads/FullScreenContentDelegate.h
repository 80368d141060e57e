#pragma once

#include "Platform/Ads/AdError.h"

namespace platform {

class FullScreenPresentingAd;

// Hears what happens to a full-screen ad it was given to: on the main queue, will-present
// right before the ad screen comes up, dismissed once it has gone after the person closed
// it, failed-to-present (instead of both) when it could not be shown.
class FullScreenContentDelegate {
public:
    virtual ~FullScreenContentDelegate() = default;

    virtual void adWillPresentFullScreenContent(FullScreenPresentingAd& /*ad*/) {}
    virtual void adDidDismissFullScreenContent(FullScreenPresentingAd& /*ad*/) {}
    virtual void adDidFailToPresentFullScreenContent(FullScreenPresentingAd& /*ad*/, const AdError& /*error*/) {}
};

}  // namespace platform
