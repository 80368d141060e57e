#include "Services/PartyCardStore.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Services/MemoryPartyCardStore.h"

PartyCardStore& PartyCardStore::shared()
{
    return platform::SharedInstances::get<PartyCardStore>([] { return std::make_shared<MemoryPartyCardStore>(); });
}
