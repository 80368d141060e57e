#include "Services/AdsManager.h"

AdsManager& AdsManager::shared()
{
    static AdsManager manager;
    return manager;
}
