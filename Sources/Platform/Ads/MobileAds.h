#pragma once

#include <memory>
#include <string>

#include "Platform/Ads/AdCreative.h"
#include "Platform/Ads/AdRequest.h"
#include "Platform/Ads/AdSource.h"

namespace platform {

class AdHttpClient;

// The shared instance of the ads SDK. Ads come from the source the deployment setting
// "AdServerURL" names: empty (the default) for the embedded house catalogue, an http(s)
// address for a VAST 4 ad server. Requests are non-personalised unless the consent
// information allows personalised ads. It also reports what happens to a creative on
// screen: impressions and clicks of house ads go to the analytics client as events
// ("ad_impression", "ad_click"), those of ad server ads to the server's trackers; every
// presentation is recorded for the automation driver. Main thread only.
class MobileAds {
public:
    [[nodiscard]] static MobileAds& shared();

    // Starts the SDK. Loads work before it too; starting twice does nothing more.
    void start();
    [[nodiscard]] bool isStarted() const { return started_; }

    // Loads one creative; `completion` runs later on the main queue, exactly once.
    void load(AdFormat format, const std::string& adUnitId, const AdRequest& request, AdSource::Completion completion);

    // The creative is on screen now.
    void reportImpression(const AdCreative& creative);
    // The person tapped the creative: the click is reported and its address opened
    // outside the application (http and https only).
    void reportClick(const AdCreative& creative);

    // Where ads come from (built on first use from the deployment settings).
    [[nodiscard]] AdSource& source();

private:
    MobileAds();

    bool started_ = false;
    std::unique_ptr<AdSource> source_;
    std::unique_ptr<AdHttpClient> trackers_;
};

}  // namespace platform
