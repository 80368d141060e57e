#pragma once

#include "Services/RemoteConfigManagerImpl.h"

// Puts remote values in place as if they had just been fetched: the shared manager's
// streams deliver them at once. The shared manager must be the real one.
class RemoteConfigManagerTestApi {
public:
    static void publishAdsConfig(const AdsConfigModel& config) { manager().adsConfigPublisher.accept(config); }
    static void publishRatingConfig(const RatingPopupModel& config) { manager().ratingConfigPublisher.accept(config); }

private:
    static RemoteConfigManagerImpl& manager()
    {
        return dynamic_cast<RemoteConfigManagerImpl&>(RemoteConfigManager::shared());
    }
};
