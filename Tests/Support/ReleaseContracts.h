#pragma once

#include "Platform/Foundation/Contract.h"

// Broken contracts take the release path while it exists (reported once per place, the
// caller's safe way out) and stop the test again when it goes away.
class ReleaseContracts {
public:
    ReleaseContracts()
    {
        platform::Contract::forgetReported();
        platform::Contract::setFailure(platform::Contract::Failure::Report);
    }
    ~ReleaseContracts()
    {
        platform::Contract::setFailure(platform::Contract::Failure::Stop);
        platform::Contract::forgetReported();
    }
    ReleaseContracts(const ReleaseContracts&) = delete;
    ReleaseContracts& operator=(const ReleaseContracts&) = delete;
};
