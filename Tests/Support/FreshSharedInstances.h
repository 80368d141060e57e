#pragma once

#include "Platform/Foundation/SharedInstances.h"

// Every shared instance fresh for a stage: the one test hook runs when the stage begins,
// before anything of it is built, and again when it ends. Declared as a stage's first
// member, so that it ends after everything else the stage built.
class FreshSharedInstances {
public:
    FreshSharedInstances() { platform::SharedInstances::resetForTesting(); }
    ~FreshSharedInstances() { platform::SharedInstances::resetForTesting(); }
    FreshSharedInstances(const FreshSharedInstances&) = delete;
    FreshSharedInstances& operator=(const FreshSharedInstances&) = delete;
};
