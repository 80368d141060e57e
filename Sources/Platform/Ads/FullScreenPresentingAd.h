#pragma once

#include <memory>
#include <string>

#include "Platform/Ads/AdCreative.h"
#include "Platform/Ads/FullScreenContentDelegate.h"

namespace platform {

class ViewController;

// A loaded interstitial or app-open ad: presented at most once, full window, above
// everything. Main thread only.
class FullScreenPresentingAd : public std::enable_shared_from_this<FullScreenPresentingAd> {
public:
    virtual ~FullScreenPresentingAd() = default;

    // Observed, not owned; told of the presentation (see FullScreenContentDelegate).
    std::weak_ptr<FullScreenContentDelegate> fullScreenContentDelegate;

    [[nodiscard]] const AdCreative& creative() const { return creative_; }
    [[nodiscard]] const std::string& adUnitID() const { return creative_.adUnitId; }
    [[nodiscard]] bool wasPresented() const { return presented_; }

protected:
    explicit FullScreenPresentingAd(AdCreative creative) : creative_(std::move(creative)) {}

    // Presents from `screen` (which must be in a window), or from the key window when it
    // is nullptr. Fails (through the delegate, on the next turn of the main queue) when the
    // ad was presented before, another full-screen ad is on screen, or there is nothing to
    // present from.
    void presentFrom(ViewController* screen);

private:
    void fail(AdError error);

    AdCreative creative_;
    bool presented_ = false;
};

}  // namespace platform
