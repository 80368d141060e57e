#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace platform {

// The process's shared instances: `RemoteConfigClient::shared()`, `Application::shared()`,
// `RemoteConfigManager::shared()` and the like each keep their one instance here, built
// on first use and kept until the process ends (`releaseAll`). An instance is stored under the type its users
// name (an interface where there is one), so a test can put another implementation in
// its place.
//
// The test hook, the one way a test touches shared instances:
//
//   platform::SharedInstances::resetForTesting();  // every shared instance is dropped
//   platform::SharedInstances::replaceForTesting<RemoteConfigClient>(client);
//
// After a reset the next `shared()` builds a new instance, as in a new process. Tests
// call it in TearDown (and in SetUp where an earlier test may have left instances).
// Main thread only.
class SharedInstances {
public:
    // The shared T, built with `make` (which answers a std::shared_ptr<T>, or of a
    // subclass) when there is none yet.
    template <class T, class Make>
    [[nodiscard]] static T& get(Make&& make)
    {
        if (auto* existing = static_cast<T*>(find(typeid(T)))) return *existing;
        std::shared_ptr<T> made = std::forward<Make>(make)();
        T& instance = *made;
        store(typeid(T), std::move(made));
        return instance;
    }

    // The shared T as `get` gives it, for users that hold it by shared pointer.
    template <class T, class Make>
    [[nodiscard]] static std::shared_ptr<T> getShared(Make&& make)
    {
        (void)get<T>(std::forward<Make>(make));
        return std::static_pointer_cast<T>(findShared(typeid(T)));
    }

    // The shared T if one was built (or put in place), else nullptr; builds nothing.
    template <class T>
    [[nodiscard]] static T* existing()
    {
        return static_cast<T*>(find(typeid(T)));
    }

    // Drops the shared T now, if there is one; the next `get` builds a new one. For the
    // end of the process, to let an instance go while what it uses still runs.
    template <class T>
    static void release()
    {
        remove(typeid(T));
    }

    // Drops every shared instance, the one built last first, so that an instance built
    // on top of another (a manager on a client) goes before what it uses. The launcher
    // calls it before it returns from the process's main, while Qt, the main queue and
    // every static they use are still there: no instance is left for the static
    // destructors, whose order across files is not ours to choose.
    static void releaseAll();

    // --- The test hook ---------------------------------------------------------------
    // `releaseAll`, between tests.
    static void resetForTesting() { releaseAll(); }
    // Puts `instance` in place as the shared T (nullptr: drops it), until the next reset
    // or replacement.
    template <class T>
    static void replaceForTesting(std::type_identity_t<std::shared_ptr<T>> instance)
    {
        remove(typeid(T));
        if (instance) store(typeid(T), std::move(instance));
    }

private:
    [[nodiscard]] static void* find(std::type_index type);
    [[nodiscard]] static std::shared_ptr<void> findShared(std::type_index type);
    static void store(std::type_index type, std::shared_ptr<void> instance);
    static void remove(std::type_index type);
};

}  // namespace platform
