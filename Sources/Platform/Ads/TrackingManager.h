#pragma once

#include <functional>

namespace platform {

enum class TrackingAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// The platform's request for permission to track the person across applications. The
// desktop has no cross-application advertising identifier, so the answer is Denied unless
// the deployment setting "TrackingAuthorization" says "authorized", "restricted" or
// "notDetermined". Main thread only.
class TrackingManager {
public:
    // `completion` runs later on the main queue with the status.
    static void requestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> completion);

    [[nodiscard]] static TrackingAuthorizationStatus trackingAuthorizationStatus();
};

}  // namespace platform
