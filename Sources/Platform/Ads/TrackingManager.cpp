/*
 * Maps one deployment setting to a tracking status and hands it out directly or through the main
 * queue; a missing or unknown value, including one in other letter case, comes out as Denied.
 */
#include "Platform/Ads/TrackingManager.h"

#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

TrackingAuthorizationStatus TrackingManager::trackingAuthorizationStatus()
{
    const auto setting = DeploymentSettings::string("TrackingAuthorization", "denied");
    if (setting == "authorized") return TrackingAuthorizationStatus::Authorized;
    if (setting == "restricted") return TrackingAuthorizationStatus::Restricted;
    if (setting == "notDetermined") return TrackingAuthorizationStatus::NotDetermined;
    return TrackingAuthorizationStatus::Denied;
}

void TrackingManager::requestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> completion)
{
    // The status is read now, not when the completion runs.
    MainQueue::main().post(
        [completion = std::move(completion), status = trackingAuthorizationStatus()] { completion(status); });
}

}  // namespace platform
