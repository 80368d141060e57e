#pragma once

#include <string>

#include "Platform/Rx/BehaviorRelay.h"
#include "Platform/Rx/Observable.h"
#include "Services/AdsConfigModel.h"
#include "Services/RatingPopupModel.h"

// The three remote values of the application and whether a complete set has arrived.
// Streams replay their latest value to each new subscriber.
class RemoteConfigManager {
public:
    virtual ~RemoteConfigManager() = default;

    [[nodiscard]] virtual platform::Observable<AdsConfigModel> adsConfig() const = 0;
    [[nodiscard]] virtual AdsConfigModel currentAdsConfig() const = 0;
    [[nodiscard]] virtual platform::Observable<bool> didGetAllValue() const = 0;
    [[nodiscard]] virtual std::string currentOnboarding() const = 0;
    [[nodiscard]] virtual RatingPopupModel currentRatingConfig() const = 0;
};
