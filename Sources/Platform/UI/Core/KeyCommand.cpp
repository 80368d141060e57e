/*
 * Keeps one process-wide list of key handlers in the order added; perform offers a key to the
 * newest first and stops once a handler returns true.
 */
#include "Platform/UI/Core/KeyCommand.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

namespace {
struct Entry {
    std::uint64_t id;
    Key key;
    KeyCommand::Handler handler;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> registered;
    return registered;
}
}  // namespace

Disposable KeyCommand::add(Key key, Handler handler) {
    static std::uint64_t nextId = 1;
    const std::uint64_t id = nextId++;
    entries().push_back({id, key, std::move(handler)});
    // Removal goes by id, since positions shift as other entries are erased.
    return Disposable(
        [id] { std::erase_if(entries(), [id](const Entry& entry) { return entry.id == id; }); });
}

bool KeyCommand::perform(Key key) {
    // Copied, so that a handler may add or remove commands while it runs.
    const std::vector<Entry> snapshot = entries();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (it->key != key || !it->handler) continue;
        // An earlier handler may have removed this entry since the snapshot was taken, so its id
        // must still be in the live list.
        const bool stillRegistered = std::any_of(entries().begin(), entries().end(),
                                                 [&](const Entry& entry) { return entry.id == it->id; });
        if (stillRegistered && it->handler()) return true;
    }
    return false;
}

void KeyCommand::removeAll() {
    entries().clear();
}

}  // namespace platform
