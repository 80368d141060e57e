#include "Platform/Networking/HttpFetch.h"

#include <QUrl>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Url.h"

namespace platform {

namespace {
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QUrl toQUrl(const std::string& text)
{
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}

bool sameOrigin(const QUrl& one, const QUrl& other)
{
    const auto defaultPort = [](const QUrl& url) { return url.scheme().toLower() == "https" ? 443 : 80; };
    return one.scheme().toLower() == other.scheme().toLower() && one.host() == other.host() &&
           one.port(defaultPort(one)) == other.port(defaultPort(other));
}
}  // namespace

std::unique_ptr<HttpFetch> HttpFetch::start(HttpSession& session, HttpRequest request, HttpFetchOptions options,
                                            Completion completion)
{
    std::unique_ptr<HttpFetch> fetch(
        new HttpFetch(session, std::move(request), std::move(options), std::move(completion)));
    if (fetch->options_.deadline > 0) {
        fetch->deadline_ = MainQueue::main().postAfter(
            fetch->options_.deadline,
            [alive = std::weak_ptr<HttpFetch*>(fetch->lifetime_), deadline = fetch->options_.deadline] {
                if (const auto self = alive.lock()) {
                    (*self)->deadline_ = 0;
                    (*self)->giveUp(HttpFetchResult::Failure::TimedOut,
                                    "no complete answer within " + std::to_string(deadline) + " ms");
                }
            });
    }
    fetch->startHop(fetch->request_.url);
    return fetch;
}

HttpFetch::HttpFetch(HttpSession& session, HttpRequest request, HttpFetchOptions options, Completion completion)
    : session_(session),
      request_(std::move(request)),
      options_(std::move(options)),
      completion_(std::move(completion)),
      lifetime_(std::make_shared<HttpFetch*>(this))
{
}

HttpFetch::~HttpFetch()
{
    completion_ = nullptr;
    endTransfer();
}

void HttpFetch::startHop(const std::string& url)
{
    url_ = url;
    final_ = false;
    HttpRequest hop = request_;
    hop.url = url;
    transfer_ = session_.start(hop);
    transfer_->onResponse = [this] { responded(); };
    transfer_->onData = [this] { received(); };
    transfer_->onFinished = [this] { transferEnded(); };
    if (answerDeadline_ != 0) MainQueue::main().cancel(answerDeadline_);
    answerDeadline_ = 0;
    if (options_.answerDeadline <= 0) return;
    answerDeadline_ = MainQueue::main().postAfter(
        options_.answerDeadline, [alive = std::weak_ptr<HttpFetch*>(lifetime_), wait = options_.answerDeadline] {
            if (const auto self = alive.lock()) {
                (*self)->answerDeadline_ = 0;
                if ((*self)->final_) return;
                (*self)->giveUp(HttpFetchResult::Failure::TimedOut, "no answer within " + std::to_string(wait) + " ms");
            }
        });
}

bool HttpFetch::allows(const std::string& target) const
{
    if (!isWebAddress(target)) return false;
    const QUrl from = toQUrl(url_);
    const QUrl to = toQUrl(target);
    switch (options_.redirects) {
        case HttpRedirectRule::Never:
            return false;
        case HttpRedirectRule::NoLessSafe:
            return !(from.scheme().toLower() == "https" && to.scheme().toLower() == "http");
        case HttpRedirectRule::SameOrigin:
            return sameOrigin(from, to);
        case HttpRedirectRule::SameOriginOrHttps:
            return sameOrigin(from, to) || to.scheme().toLower() == "https";
    }
    return false;
}

void HttpFetch::responded()
{
    HttpTransfer& transfer = *transfer_;
    const int status = transfer.status();
    if (isRedirect(status) && options_.redirects != HttpRedirectRule::Never) {
        const std::string location = transfer.header("Location");
        const std::string target =
            toQUrl(url_).resolved(QUrl(QString::fromStdString(location))).toString(QUrl::FullyEncoded).toStdString();
        if (location.empty() || !allows(target)) {
            refuse(location.empty() ? std::string("the answer redirects without a Location")
                                    : "redirected to another origin (" + target + "), which is not followed");
        } else if (++redirects_ > kMaximumRedirects) {
            refuse("more than " + std::to_string(kMaximumRedirects) + " redirects");
        } else {
            endTransfer();
            startHop(target);
        }
        return;
    }
    final_ = true;
    if (answerDeadline_ != 0) MainQueue::main().cancel(answerDeadline_);
    answerDeadline_ = 0;
    if (const auto length = transfer.contentLength();
        !onBody && length && static_cast<unsigned long long>(*length) > options_.maximumBodyBytes) {
        giveUp(HttpFetchResult::Failure::TooLarge,
               "the answer is larger than " + std::to_string(options_.maximumBodyBytes) + " bytes");
        return;
    }
    if (onResponse) {
        const auto alive = std::weak_ptr<HttpFetch*>(lifetime_);
        onResponse(status);
        if (alive.expired()) return;
    }
}

void HttpFetch::received()
{
    std::string bytes = transfer_->readAll();
    if (!final_ || bytes.empty()) return;
    if (!onBody) {
        body_ += bytes;
        if (body_.size() > options_.maximumBodyBytes) {
            giveUp(HttpFetchResult::Failure::TooLarge,
                   "the answer is larger than " + std::to_string(options_.maximumBodyBytes) + " bytes");
        }
        return;
    }
    if (options_.maximumBytesPerSecond > 0) {
        const Milliseconds now = MainQueue::main().clock().monotonicMilliseconds();
        if (now - windowStart_ >= 1000) {
            windowStart_ = now;
            windowBytes_ = 0;
        }
        windowBytes_ += bytes.size();
        if (windowBytes_ > options_.maximumBytesPerSecond) {
            refuse("more than " + std::to_string(options_.maximumBytesPerSecond) + " bytes arrived within a second");
            return;
        }
    }
    onBody(std::move(bytes));
}

void HttpFetch::transferEnded()
{
    HttpTransfer& transfer = *transfer_;
    if (transfer.isOpen() && transfer.bytesAvailable() > 0) {
        const auto alive = std::weak_ptr<HttpFetch*>(lifetime_);
        received();
        if (alive.expired() || !completion_) return;
    }
    HttpFetchResult result;
    switch (transfer.failure()) {
        case HttpFailure::None:
            break;
        case HttpFailure::Refused:
            refuse(transfer.errorString());
            return;
        case HttpFailure::Cancelled:
        case HttpFailure::Other:
            result.failure = HttpFetchResult::Failure::Network;
            result.error = transfer.errorString();
            break;
    }
    result.status = transfer.status();
    result.reasonPhrase = transfer.reasonPhrase();
    result.etag = transfer.header("ETag");
    result.contentType = transfer.header("Content-Type");
    result.retryAfter = transfer.header("Retry-After");
    result.body = std::move(body_);
    finish(std::move(result));
}

void HttpFetch::refuse(const std::string& why)
{
    giveUp(HttpFetchResult::Failure::Refused, why);
}

void HttpFetch::giveUp(HttpFetchResult::Failure failure, const std::string& why)
{
    if (!completion_) return;
    Console::print(options_.client + ": gave up on " + url_ + ": " + why);
    HttpFetchResult result;
    result.failure = failure;
    result.error = why;
    finish(std::move(result));
}

void HttpFetch::finish(HttpFetchResult result)
{
    if (!completion_) return;
    if (deadline_ != 0) MainQueue::main().cancel(deadline_);
    if (answerDeadline_ != 0) MainQueue::main().cancel(answerDeadline_);
    deadline_ = answerDeadline_ = 0;
    endTransfer();
    result.url = url_;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    completion(std::move(result));
}

void HttpFetch::endTransfer()
{
    if (!transfer_) return;
    transfer_->onResponse = nullptr;
    transfer_->onData = nullptr;
    transfer_->onFinished = nullptr;
    transfer_->abort();
    transfer_.reset();
}

}  // namespace platform
