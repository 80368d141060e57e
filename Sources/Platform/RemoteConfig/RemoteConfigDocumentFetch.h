#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "Platform/Networking/HttpBackend.h"
#include "Platform/Networking/HttpFetch.h"
#include "Platform/RemoteConfig/RemoteConfigDocumentClient.h"

namespace platform {

// One conditional GET of a remote configuration document, as the HTTP document and the
// feature-flag services make it: the request asks for JSON (with If-None-Match when a
// validator is held) under the service's limits and the same-origin redirect rule; a 304
// answers NotModified, an answer other than 200 the failure `statusError` words, and a
// 200 the document `document` makes of its body (or the failure it gives).
struct RemoteConfigDocumentFetch {
    using DocumentAnswer = RemoteConfigDocumentClient::DocumentAnswer;
    using AnswerHandler = RemoteConfigDocumentClient::AnswerHandler;

    HttpRequest request;    // its url, and the service's headers beside Accept
    std::string validator;  // empty when nothing is held
    std::chrono::milliseconds transferTimeout{10'000};
    Milliseconds requestDeadline = 30'000;
    std::size_t maximumAnswerBytes = 1024 * 1024;
    std::function<std::string(const HttpFetchResult& reply)> statusError;
    std::function<std::optional<std::string>(std::string& body, std::string& error)> document;

    // "<who> answered HTTP <status>[ <reason>]".
    [[nodiscard]] static std::string answeredStatus(const std::string& who, const HttpFetchResult& reply);

    // Starts the fetch through `session` and keeps it in `slot`, a member of the owner
    // whose lifetime `alive` follows. Without a session (no network module) the failure
    // HttpBackend::kUnavailable is answered on the queue's next turn, unless `alive` has
    // expired by then, and `slot` stays empty. Otherwise, when the fetch completes, `slot`
    // is emptied on the queue (outside the fetch's own completion) if the owner lives and
    // `slot` still holds this fetch, and `answer` runs.
    void start(HttpSession* session, const std::weak_ptr<void>& alive, std::unique_ptr<HttpFetch>& slot,
               AnswerHandler answer) &&;
};

}  // namespace platform
