#include "Services/PartyCardStore.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Services/OwnPackPartyCardStore.h"

PartyCardStore& PartyCardStore::shared()
{
    return platform::SharedInstances::get<PartyCardStore>([] { return std::make_shared<OwnPackPartyCardStore>(); });
}
