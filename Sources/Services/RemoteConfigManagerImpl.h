#pragma once

#include <memory>

#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Platform/Rx/BehaviorRelay.h"
#include "Services/RemoteConfigManager.h"
#include "Services/UserDefaultService.h"

// Fetches "onboarding", "ratingPopUp" and "ads_config" once per process (and, after the
// first run of the application, on every real-time update), decodes them and publishes
// each on its stream. Until a complete set has been applied every stream holds its
// initial value, in which all ads and rating prompts are off.
//
// Built by RemoteConfigManager::shared(); nothing else makes one. The values change only
// here (and through RemoteConfigManagerTestApi in tests).
class RemoteConfigManagerImpl final : public RemoteConfigManager,
                                      public std::enable_shared_from_this<RemoteConfigManagerImpl> {
public:
    [[nodiscard]] platform::Observable<AdsConfigModel> adsConfig() const override
    {
        return adsConfigPublisher.asObservable();
    }
    [[nodiscard]] AdsConfigModel currentAdsConfig() const override { return adsConfigPublisher.value(); }
    [[nodiscard]] platform::Observable<bool> didGetAllValue() const override
    {
        return didGetAllValuePublisher.asObservable();
    }
    [[nodiscard]] std::string currentOnboarding() const override { return obConfigPublisher.value(); }
    [[nodiscard]] RatingPopupModel currentRatingConfig() const override { return ratingConfigPublisher.value(); }

    RemoteConfigManagerImpl();
    ~RemoteConfigManagerImpl() override;

private:
    friend class RemoteConfigManager;
    friend class RemoteConfigManagerTestApi;

    // Starts the fetch (and, after the first run, the real-time updates).
    void start();
    void getAllValue();

    UserDefaultService& userDefault;
    platform::RemoteConfigClient& remoteConfig;
    platform::BehaviorRelay<AdsConfigModel> adsConfigPublisher{AdsConfigModel{}};
    platform::BehaviorRelay<bool> didGetAllValuePublisher{false};
    platform::BehaviorRelay<RatingPopupModel> ratingConfigPublisher{RatingPopupModel{}};
    platform::BehaviorRelay<std::string> obConfigPublisher{std::string()};

    platform::RemoteConfigClient::ListenerRegistration realtimeRegistration_;
};
