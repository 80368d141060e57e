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

// Drops every instance, the one built last first; an instance a destructor builds on the
// way goes too.
void dropAll(std::vector<Slot>& all)
{
    while (!all.empty()) {
        std::shared_ptr<void> leaving = std::move(all.back().instance);
        all.pop_back();
        leaving.reset();
    }
}

// In the order of building; few enough that a linear search is the fastest lookup. What
// is still here when the statics are destroyed (a process that ends without the launcher)
// goes newest first, while the list is still there for a destructor that asks for another
// instance.
struct Slots {
    std::vector<Slot> all;
    Slots() = default;
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    ~Slots() { dropAll(all); }
};

std::vector<Slot>& slots()
{
    static Slots held;
    return held.all;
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

void SharedInstances::releaseAll()
{
    dropAll(slots());
}

}  // namespace platform
