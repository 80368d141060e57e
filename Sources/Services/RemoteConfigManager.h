#pragma once

#include <string>

#include "Platform/Rx/Observable.h"
#include "Services/AdsConfigModel.h"
#include "Services/RatingPopupModel.h"

// The three remote values of the application and whether a complete set has arrived.
// Streams replay their latest value to each new subscriber; users only read them.
// Screens and services reach the manager through `shared()`.
class RemoteConfigManager {
public:
    virtual ~RemoteConfigManager() = default;

    // The process's manager (a RemoteConfigManagerImpl), built on first use, which starts
    // the fetch. Kept in platform::SharedInstances, where a test may put another one.
    [[nodiscard]] static RemoteConfigManager& shared();
    // True once a complete set of values has been applied in this process; never reset
    // (but by platform::SharedInstances' test hook, as a new process would be).
    [[nodiscard]] static bool isRemoteConfigReady();

    [[nodiscard]] virtual platform::Observable<AdsConfigModel> adsConfig() const = 0;
    [[nodiscard]] virtual AdsConfigModel currentAdsConfig() const = 0;
    [[nodiscard]] virtual platform::Observable<bool> didGetAllValue() const = 0;
    [[nodiscard]] virtual std::string currentOnboarding() const = 0;
    [[nodiscard]] virtual RatingPopupModel currentRatingConfig() const = 0;
};
