#pragma once

// The ads object every screen holds (`adsManager`); it has no fields or behaviour of its
// own. One shared instance per process.
class AdsManager {
public:
    [[nodiscard]] static AdsManager& shared();
};
