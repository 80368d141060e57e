#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Platform/Networking/HttpFetch.h"

namespace platform {

// The fetches of one client, each kept until its completion has run and then dropped on
// the main queue's next turn (never inside its own completion). Dropping the set, or
// `clear`, ends the fetches still on their way without their completions. Main thread
// only.
class HttpFetchSet {
public:
    HttpFetchSet();
    HttpFetchSet(const HttpFetchSet&) = delete;
    HttpFetchSet& operator=(const HttpFetchSet&) = delete;

    // `HttpFetch::start`, with the fetch kept here.
    void start(HttpSession& session, HttpRequest request, HttpFetchOptions options, HttpFetch::Completion completion);

    // The fetches whose completion has not run yet, and those that ran it this turn.
    [[nodiscard]] std::size_t size() const { return fetches_.size(); }
    void clear() { fetches_.clear(); }

private:
    std::vector<std::unique_ptr<HttpFetch>> fetches_;
    std::shared_ptr<HttpFetchSet*> lifetime_;
};

}  // namespace platform
