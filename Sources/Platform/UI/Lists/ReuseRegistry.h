#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Lists/IndexPath.h"
#include "Platform/UI/Lists/ReusePool.h"

namespace platform {

// What a list's dequeue calls hand out for one kind of view (the cells, or a collection's
// headers): the class registered for each reuse identifier, and the pool of the views
// that left the screen. `V` keeps `reuseIdentifier_` and `indexPath_` and has a
// `prepareForReuse()`, all reachable by this class (ReusableView and its subclasses).
// Main thread only.
template <typename V>
class ReuseRegistry {
public:
    using Factory = std::function<std::shared_ptr<V>()>;

    // `list` and `kind` name the owner and the views in console lines ("TableView", "cell").
    ReuseRegistry(std::string list, std::string kind) : list_(std::move(list)), kind_(std::move(kind)) {}

    // Registers the class made for `identifier` when its pool is empty.
    void registerFactory(const std::string& identifier, Factory factory)
    {
        factories_[identifier] = std::move(factory);
    }

    // A view of `identifier` marked as dequeued for `indexPath`: a pooled one (preferably
    // the one that last showed `indexPath`; prepareForReuse runs on it) or a new one from
    // the factory. An unregistered identifier gives a plain `V` and a console line.
    [[nodiscard]] std::shared_ptr<V> dequeue(const std::string& identifier, IndexPath indexPath)
    {
        std::shared_ptr<V> view =
            pool_.dequeue(identifier, [&](const V& pooled) { return pooled.indexPath() == indexPath; });
        if (view) {
            view->prepareForReuse();
        } else {
            auto factory = factories_.find(identifier);
            if (factory != factories_.end() && factory->second) view = factory->second();
            if (!view) {
                Console::print(list_ + ": no " + kind_ + " class is registered as \"" + identifier + "\"");
                view = std::make_shared<V>();
            }
        }
        view->reuseIdentifier_ = identifier;
        view->indexPath_ = indexPath;
        return view;
    }

    // Pools a view that left the screen (or was never shown) under its own identifier.
    void enqueue(const std::shared_ptr<V>& view) { pool_.enqueue(view->reuseIdentifier(), view); }

private:
    std::string list_;
    std::string kind_;
    std::map<std::string, Factory> factories_;
    ReusePool<V> pool_;
};

}  // namespace platform
