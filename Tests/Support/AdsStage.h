#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "Platform/Ads/ConsentInformation.h"
#include "Platform/Ads/FullScreenAdViewController.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Platform/Telemetry/AnalyticsClient.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Services/AppOpenAdService.h"
#include "Services/BannerAdService.h"
#include "Services/InterstitialAdService.h"
#include "Services/RemoteConfigManager.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/RemoteConfigManagerTestApi.h"
#include "Support/ScreenFixture.h"

// The ads of the game as they run: the shipped house catalogue and consent form (unless a
// test points the bundle elsewhere), a fresh data folder, the remote ads configuration
// applied through the real remote configuration client (a file), the console captured, a
// plain screen as the window's root and the recording services on (so that clicks are
// recorded, not opened). Tear-down drops every shared instance.
// The remote ads configuration of a stage.
struct AdsSetup {
    bool interstitial = true;
    std::int64_t time = 60;
    std::int64_t count = 5;
    bool banner = true;
};

class AdsStage {
public:
    using Ads = AdsSetup;

    explicit AdsStage(const Ads& ads = {}, const std::map<std::string, std::string>& settings = {})
    {
        platform::DeploymentSettings::load(platform::Bundle::main(), settings);
        platform::RecordingServices::shared().setRecording(true);
        const auto file = data.path() / "remote.json";
        platform::writeFileAtomically(file, remoteValues(ads));
        platform::SharedInstances::replaceForTesting<platform::RemoteConfigClient>(
            platform::RemoteConfigClient::make("file://" + file.string(), std::nullopt));
        (void)RemoteConfigManager::shared();
        EXPECT_TRUE(fixture.queue().runUntil([] { return RemoteConfigManager::isRemoteConfigReady(); },
                                             std::chrono::seconds(5)));
        screen = std::make_shared<platform::ViewController>();
        fixture.setRoot(screen);
        console.take();
    }

    ~AdsStage()
    {
        platform::SharedInstances::resetForTesting();
        platform::DeploymentSettings::load(platform::Bundle::main());
    }

    void setAds(const Ads& ads) { RemoteConfigManagerTestApi::publishAdsConfig(config(ads)); }

    // Lets the house source answer and the ad screen's transitions run.
    void settle(platform::Milliseconds ms = 1000) { fixture.advance(ms); }

    // Closes the full-screen ad on screen with its close button, as a person would.
    bool closeAd()
    {
        auto* close = fixture.findById("adCloseButton");
        if (!close) return false;
        fixture.tap(*close);
        settle();
        return true;
    }

    [[nodiscard]] bool adOnScreen() const { return platform::FullScreenAdViewController::isAdOnScreen(); }

    [[nodiscard]] std::int64_t lastTime() const
    {
        return UserDefaultService::shared().adsConfig().value().interstitialLastTime;
    }
    [[nodiscard]] std::int64_t now() { return fixture.queue().clock().wallSeconds(); }

    static AdsConfigModel config(const Ads& ads)
    {
        AdsConfigModel model;
        model.interstital = {ads.interstitial, ads.time, ads.count};
        model.banner = {ads.banner};
        return model;
    }

    IsolatedDataFolder data;
    platform::ConsoleCapture console;
    testing_support::ScreenFixture fixture;
    std::shared_ptr<platform::ViewController> screen;

private:
    static std::string remoteValues(const Ads& ads)
    {
        const auto flag = [](bool on) { return on ? std::string("true") : std::string("false"); };
        return R"({"onboarding":"onboarding_v1","ratingPopUp":{"home":{"enable":false},"game":{"enable":false,"count":0}},)"
               R"("ads_config":{"interstital":{"enable":)" +
               flag(ads.interstitial) + R"(,"time":)" + std::to_string(ads.time) + R"(,"count":)" +
               std::to_string(ads.count) + R"(},"banner":{"enable":)" + flag(ads.banner) +
               R"(},"rewarded":{"enable":false}}})";
    }
};

// Records what a one-shot result did.
template <class T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
    platform::Disposable subscription;

    void listen(const platform::OneShot<T>& result)
    {
        subscription = result.subscribe(
            [this](const T& delivered) {
                value = delivered;
                done = true;
            },
            [this] { done = true; });
    }
};
