#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The views of a list that left the screen, kept by reuse identifier until the list
// hands them out again. A pooled view is not in any view tree and keeps whatever
// subviews and state it had. Main thread only.
template <typename T>
class ReusePool {
public:
    void enqueue(const std::string& identifier, std::shared_ptr<T> view)
    {
        if (view) pooled_[identifier].push_back(std::move(view));
    }

    // Takes a pooled view of `identifier`: the most recently pooled one that `prefer`
    // accepts, else the most recently pooled one; nothing when the pool has none.
    [[nodiscard]] std::shared_ptr<T> dequeue(const std::string& identifier,
                                             const std::function<bool(const T&)>& prefer = {})
    {
        auto found = pooled_.find(identifier);
        if (found == pooled_.end() || found->second.empty()) return nullptr;
        auto& views = found->second;
        auto chosen = views.end() - 1;
        if (prefer) {
            for (auto it = views.rbegin(); it != views.rend(); ++it) {
                if (prefer(**it)) {
                    chosen = std::next(it).base();
                    break;
                }
            }
        }
        std::shared_ptr<T> view = std::move(*chosen);
        views.erase(chosen);
        return view;
    }

    [[nodiscard]] std::size_t count(const std::string& identifier) const
    {
        auto found = pooled_.find(identifier);
        return found == pooled_.end() ? 0 : found->second.size();
    }

    void clear() { pooled_.clear(); }

private:
    std::map<std::string, std::vector<std::shared_ptr<T>>> pooled_;
};

}  // namespace platform
