#pragma once

#include <memory>

#include "Platform/Rx/BehaviorRelay.h"
#include "Platform/Services/RemoteConfigClient.h"
#include "Services/RemoteConfigManager.h"
#include "Services/UserDefaultService.h"

// Fetches "onboarding", "ratingPopUp" and "ads_config" once per process (and, after the
// first run of the application, on every real-time update), decodes them and publishes
// each on its stream. Until a complete set has been applied every stream holds its
// initial value, in which all ads and rating prompts are off.
class RemoteConfigManagerImpl final : public RemoteConfigManager,
                                      public std::enable_shared_from_this<RemoteConfigManagerImpl> {
public:
    // The process's manager, built on first use; building it starts the fetch.
    [[nodiscard]] static RemoteConfigManagerImpl& shared();
    // Test hook: forgets the shared manager and `isRemoteConfigReady`, as a new process would.
    static void resetSharedForTesting();

    // True once a complete set of values has been applied in this process; never reset.
    [[nodiscard]] static bool isRemoteConfigReady();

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

    UserDefaultService& userDefault;
    platform::RemoteConfigClient& remoteConfig;
    platform::BehaviorRelay<AdsConfigModel> adsConfigPublisher{AdsConfigModel{}};
    platform::BehaviorRelay<bool> didGetAllValuePublisher{false};
    platform::BehaviorRelay<RatingPopupModel> ratingConfigPublisher{RatingPopupModel{}};
    platform::BehaviorRelay<std::string> obConfigPublisher{std::string()};

    RemoteConfigManagerImpl();
    ~RemoteConfigManagerImpl() override;

private:
    void start();
    void getAllValue();

    platform::RemoteConfigClient::ListenerRegistration realtimeRegistration_;
};
