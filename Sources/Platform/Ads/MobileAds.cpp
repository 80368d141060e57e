#include "Platform/Ads/MobileAds.h"

#include "Platform/Ads/AdHttpClient.h"
#include "Platform/Ads/AdUrl.h"
#include "Platform/Ads/ConsentInformation.h"
#include "Platform/Ads/HouseAdSource.h"
#include "Platform/Ads/VastAdSource.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Telemetry/AnalyticsClient.h"

namespace platform {

namespace {
AnalyticsClient::Parameters parametersOf(const AdCreative& creative)
{
    return {{"format", std::string(adFormatName(creative.format))},
            {"ad_unit", creative.adUnitId},
            {"creative", creative.creativeId}};
}
}  // namespace

MobileAds::MobileAds() : trackers_(std::make_unique<AdHttpClient>()) {}

MobileAds& MobileAds::shared()
{
    // The constructor is private, so std::make_shared could not reach it.
    return SharedInstances::get<MobileAds>([] { return std::shared_ptr<MobileAds>(new MobileAds()); });
}

void MobileAds::start()
{
    started_ = true;
}

AdSource& MobileAds::source()
{
    // The setting is read only while no source exists; a later change has no effect on this
    // instance.
    if (!source_) {
        const auto server = DeploymentSettings::string("AdServerURL", "");
        if (server.empty()) {
            source_ = std::make_unique<HouseAdSource>();
        } else {
            // A bad address still selects the ad server source, whose loads then fail with
            // InvalidRequest; house ads do not step in.
            if (!isWebAddress(server)) Console::print("Ads: AdServerURL \"" + server + "\" is not an http(s) address");
            source_ = std::make_unique<VastAdSource>(server);
        }
    }
    return *source_;
}

void MobileAds::load(AdFormat format, const std::string& adUnitId, const AdRequest& /*request*/,
                     AdSource::Completion completion)
{
    AdLoadRequest load;
    load.format = format;
    load.adUnitId = adUnitId;
    // Read for each load, so a changed consent applies from the next one.
    load.nonPersonalized = !ConsentInformation::shared().allowsPersonalizedAds();
    source().load(load, std::move(completion));
}

void MobileAds::reportImpression(const AdCreative& creative)
{
    auto& recording = RecordingServices::shared();
    if (recording.isRecording()) {
        recording.adsPresented.push_back({std::string(adFormatName(creative.format)), creative.adUnitId,
                                          creative.creativeId, Clock::current().wallMilliseconds()});
    }
    if (creative.origin == AdOrigin::House) {
        AnalyticsClient::shared().logEvent("ad_impression", parametersOf(creative));
    } else {
        for (const auto& tracker : creative.impressionTrackers) trackers_->ping(tracker);
    }
}

void MobileAds::reportClick(const AdCreative& creative)
{
    if (creative.origin == AdOrigin::House) {
        AnalyticsClient::shared().logEvent("ad_click", parametersOf(creative));
    } else {
        for (const auto& tracker : creative.clickTrackers) trackers_->ping(tracker);
    }
    if (!isWebAddress(creative.clickThrough)) return;
    UrlOpener::shared().open(creative.clickThrough, [address = creative.clickThrough](bool opened) {
        if (!opened) Console::print("Ads: could not open " + address);
    });
}

}  // namespace platform
