#include "Platform/Foundation/SharedInstances.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {
struct Slot {
    std::type_index type;
    std::shared_ptr<void> instance;
};

// In the order of building; few enough that a linear search is the fastest lookup.
std::vector<Slot>& slots()
{
    static std::vector<Slot> all;
    return all;
}
}  // namespace

void* SharedInstances::find(std::type_index type)
{
    for (const Slot& slot : slots()) {
        if (slot.type == type) return slot.instance.get();
    }
    return nullptr;
}

std::shared_ptr<void> SharedInstances::findShared(std::type_index type)
{
    for (const Slot& slot : slots()) {
        if (slot.type == type) return slot.instance;
    }
    return nullptr;
}

void SharedInstances::store(std::type_index type, std::shared_ptr<void> instance)
{
    slots().push_back({type, std::move(instance)});
}

void SharedInstances::remove(std::type_index type)
{
    auto& all = slots();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Slot& slot) { return slot.type == type; });
    if (found == all.end()) return;
    // Released outside the list: a destructor may ask for another shared instance.
    std::shared_ptr<void> leaving = std::move(found->instance);
    all.erase(found);
    leaving.reset();
}

void SharedInstances::resetForTesting()
{
    auto& all = slots();
    while (!all.empty()) {
        std::shared_ptr<void> leaving = std::move(all.back().instance);
        all.pop_back();
        leaving.reset();
    }
}

}  // namespace platform
