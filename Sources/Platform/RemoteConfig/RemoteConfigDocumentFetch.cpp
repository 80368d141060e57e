#include "Platform/RemoteConfig/RemoteConfigDocumentFetch.h"

#include <utility>

#include "Platform/Foundation/MainQueue.h"

namespace platform {

std::string RemoteConfigDocumentFetch::answeredStatus(const std::string& who, const HttpFetchResult& reply)
{
    return who + " answered HTTP " + std::to_string(reply.status) +
           (reply.reasonPhrase.empty() ? "" : " " + reply.reasonPhrase);
}

void RemoteConfigDocumentFetch::start(HttpSession* session, const std::weak_ptr<void>& alive,
                                      std::unique_ptr<HttpFetch>& slot, AnswerHandler answer) &&
{
    if (!session) {
        MainQueue::main().post([alive, answer = std::move(answer)] {
            if (alive.expired()) return;
            DocumentAnswer result;
            result.error = HttpBackend::kUnavailable;
            answer(std::move(result));
        });
        slot.reset();
        return;
    }
    request.headers.insert(request.headers.begin(), {"Accept", "application/json"});
    if (!validator.empty()) request.headers.emplace_back("If-None-Match", validator);
    request.transferTimeoutMilliseconds = static_cast<int>(transferTimeout.count());
    HttpFetchOptions limits;
    limits.client = "RemoteConfig";
    limits.deadline = requestDeadline;
    limits.maximumBodyBytes = maximumAnswerBytes;
    limits.redirects = HttpRedirectRule::SameOrigin;

    slot = HttpFetch::start(*session, std::move(request), limits,
                            [statusError = std::move(statusError), document = std::move(document), alive, &slot,
                             answer = std::move(answer)](HttpFetchResult reply) {
                                DocumentAnswer result;
                                if (!reply.ok()) {
                                    result.error = reply.error;
                                    result.announced = reply.failure != HttpFetchResult::Failure::Network;
                                } else if (reply.status == 304) {
                                    result.kind = DocumentAnswer::Kind::NotModified;
                                } else if (reply.status != 200) {
                                    result.error = statusError(reply);
                                } else if (auto text = document(reply.body, result.error)) {
                                    result.kind = DocumentAnswer::Kind::Document;
                                    result.text = std::move(*text);
                                    result.validator = std::move(reply.etag);
                                }
                                if (!alive.expired()) {
                                    MainQueue::main().post([alive, &slot, fetch = slot.get()] {
                                        const auto owner = alive.lock();
                                        if (owner && slot.get() == fetch) slot.reset();
                                    });
                                }
                                answer(std::move(result));
                            });
}

}  // namespace platform
