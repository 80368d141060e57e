#include "Platform/Networking/HttpFetchSet.h"

#include <algorithm>

#include "Platform/Foundation/MainQueue.h"

namespace platform {

HttpFetchSet::HttpFetchSet() : lifetime_(std::make_shared<HttpFetchSet*>(this)) {}

void HttpFetchSet::start(HttpSession& session, HttpRequest request, HttpFetchOptions options,
                         HttpFetch::Completion completion)
{
    auto held = std::make_shared<HttpFetch*>(nullptr);
    auto fetch = HttpFetch::start(
        session, std::move(request), std::move(options),
        [alive = std::weak_ptr<HttpFetchSet*>(lifetime_), held,
         completion = std::move(completion)](HttpFetchResult result) {
            // Dropped before what the completion posts runs, outside the fetch's own call.
            MainQueue::main().post([alive, held] {
                if (const auto self = alive.lock()) {
                    std::erase_if((*self)->fetches_, [&held](const auto& fetch) { return fetch.get() == *held; });
                }
            });
            completion(std::move(result));
        });
    *held = fetch.get();
    fetches_.push_back(std::move(fetch));
}

}  // namespace platform
