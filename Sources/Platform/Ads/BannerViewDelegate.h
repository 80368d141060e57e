#pragma once

#include "Platform/Ads/AdError.h"

namespace platform {

class BannerView;

// Hears how a banner's loads end, on the main queue.
class BannerViewDelegate {
public:
    virtual ~BannerViewDelegate() = default;

    virtual void bannerViewDidReceiveAd(BannerView& /*bannerView*/) {}
    virtual void bannerViewDidFailToReceiveAd(BannerView& /*bannerView*/, const AdError& /*error*/) {}
};

}  // namespace platform
