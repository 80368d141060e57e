/*
 * Supplies the process-wide AdsManager through the SharedInstances registry, which receives the
 * factory lambda.
 */
#include "Services/AdsManager.h"

#include "Platform/Foundation/SharedInstances.h"

AdsManager& AdsManager::shared()
{
    return platform::SharedInstances::get<AdsManager>([] { return std::make_shared<AdsManager>(); });
}
