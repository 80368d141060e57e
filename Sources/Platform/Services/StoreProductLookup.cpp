/*
 * Finds a store product by identifier, either by asking a configured lookup address over HTTP or,
 * when none is set, by searching the product list in the bundle. Both routes check the identifier
 * first, fill in a page address and report through deliver, so a completion gets a product or an
 * error text later on the main queue, not inside the call. Running transfers and the lifetime
 * token belong to the object, so destroying it silences outstanding look-ups.
 */
#include "Platform/Services/StoreProductLookup.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Services/HttpBackend.h"
#include "Platform/Services/WebBrowser.h"

namespace platform {

namespace {
constexpr std::size_t kMaximumListBytes = 1024 * 1024;

// The two numeric forms must match exactly, while the name may be in any case. QUrl gives an IPv6
// host without its brackets, hence the bare "::1".
bool isLoopback(const QString& host)
{
    return host == "127.0.0.1" || host == "::1" || host.compare("localhost", Qt::CaseInsensitive) == 0;
}

// https, or plain http to this machine only.
bool isSafeLookupAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "https" || (scheme == "http" && isLoopback(url.host()));
}
}  // namespace

// Tasks posted by deliver hold this token weakly, so it expires with the object and tells them
// that the object has gone.
StoreProductLookup::StoreProductLookup() : lifetime_(std::make_shared<StoreProductLookup*>(this)) {}

StoreProductLookup::~StoreProductLookup()
{
    // Look-ups still running are aborted without reaching their handlers.
    transfers_.clear();
}

// Accepts ASCII letters, digits, dot, underscore and hyphen, so "item_1.a" passes and "a/b" does
// not. pageUrlFor relies on this, as it puts the identifier into an address without escaping it.
bool StoreProductLookup::isValidIdentifier(std::string_view identifier)
{
    if (identifier.empty() || identifier.size() > kMaximumIdentifierLength) return false;
    return std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

// Puts the identifier in place of the first "{id}" in the configured address: "item/{id}" with
// "sku-7" ends in "item/sku-7". An empty result means there is no usable web address, and callers
// must treat it as a failure.
std::string StoreProductLookup::pageUrlFor(const std::string& identifier)
{
    std::string page = DeploymentSettings::string("StoreProductPageURL", "");
    const std::string placeholder = "{id}";
    if (const auto at = page.find(placeholder); at != std::string::npos)
        page.replace(at, placeholder.size(), identifier);
    return WebBrowser::isWebAddress(page) ? page : std::string();
}

// Every path that returns no product sets error first, so the caller can pass the text on as it
// is.
std::optional<StoreProduct> StoreProductLookup::bundledProduct(const Bundle& bundle, const std::string& identifier,
                                                               std::string& error)
{
    const auto text = bundle.contents("store_products", "json", kMaximumListBytes);
    if (!text) {
        error = "the store's product list is missing, unreadable or too large";
        return std::nullopt;
    }
    auto decoded = decodeJson(*text, [](const JsonReader& reader) {
        return reader.array([](const JsonReader& entry) {
            return StoreProduct{entry["id"].string(),
                                entry["name"].string(),
                                entry["description"].string(),
                                entry["picture"].string(),
                                {}};
        });
    });
    if (!decoded) {
        error = "the store's product list is malformed (" + decoded.error().description + ")";
        return std::nullopt;
    }
    for (auto& product : std::move(decoded).value()) {
        // The first entry with the identifier decides: later duplicates are not looked at, even
        // when that entry fails for want of a page address.
        if (product.identifier != identifier) continue;
        product.pageUrl = pageUrlFor(identifier);
        if (product.pageUrl.empty()) {
            error = "no store page address is set for the product";
            return std::nullopt;
        }
        return product;
    }
    error = "no product has the identifier " + identifier;
    return std::nullopt;
}

Decoded<StoreProduct> StoreProductLookup::decodeAnswer(std::string_view text, const std::string& identifier)
{
    return decodeJson(text, [&identifier](const JsonReader& reader) {
        // The identifier is the one asked for, not one read from the answer, and the picture stays
        // empty. An address in the answer takes precedence over the configured page.
        StoreProduct product{identifier, reader["name"].string(), reader["description"].string(), {}, {}};
        if (const auto url = reader.optionalMember("url")) {
            product.pageUrl = url->string();
            if (!WebBrowser::isWebAddress(product.pageUrl)) url->fail("expected an http or https address");
        } else {
            product.pageUrl = pageUrlFor(identifier);
            if (product.pageUrl.empty()) reader.fail("no store page address for the product");
        }
        return product;
    });
}

void StoreProductLookup::deliver(Completion completion, std::optional<StoreProduct> product, std::string error)
{
    // Posting keeps the completion from running inside lookup, even for errors found at once. If
    // the object is destroyed before the task runs, the completion is dropped without being
    // called.
    MainQueue::main().post([weak = std::weak_ptr<StoreProductLookup*>(lifetime_), completion = std::move(completion),
                            product = std::move(product), error = std::move(error)]() mutable {
        if (weak.expired()) return;
        completion(std::move(product), std::move(error));
    });
}

void StoreProductLookup::lookup(const std::string& identifier, Completion completion)
{
    if (!isValidIdentifier(identifier)) {
        deliver(std::move(completion), std::nullopt, "the store item identifier is not valid");
        return;
    }
    // A configured address replaces the bundled list entirely: when the remote look-up fails, its
    // error is delivered and the list is not tried.
    const std::string address = DeploymentSettings::string("StoreLookupURL", "");
    if (!address.empty()) {
        lookupRemotely(address, identifier, std::move(completion));
        return;
    }
    std::string error;
    auto product = bundledProduct(Bundle::main(), identifier, error);
    deliver(std::move(completion), std::move(product), std::move(error));
}

void StoreProductLookup::lookupRemotely(const std::string& address, const std::string& identifier,
                                        Completion completion)
{
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!isSafeLookupAddress(url)) {
        deliver(std::move(completion), std::nullopt, "the store lookup address is not an https address");
        return;
    }
    // Starting from the address's own query keeps the parameters it already has and adds the
    // identifier to them.
    QUrlQuery query(url);
    query.addQueryItem("id", QString::fromStdString(identifier));
    url.setQuery(query);

    // The session is made at the first remote look-up and reused; if that fails, the next look-up
    // tries again.
    if (!network_) network_ = HttpBackend::newSession();
    if (!network_) {
        deliver(std::move(completion), std::nullopt,
                std::string("the store cannot be reached (") + HttpBackend::kUnavailable + ")");
        return;
    }
    HttpRequest request;
    request.url = url.toString(QUrl::FullyEncoded).toStdString();
    request.headers.emplace_back("Accept", "application/json");
    request.transferTimeoutMilliseconds = kTransferTimeoutMs;
    const auto transfer = network_->start(request);
    transfers_.push_back(transfer);
    // The handlers are stored in the transfer itself, so they use a plain pointer; a shared one
    // would make the transfer keep itself alive. The entry in transfers_ holds it meanwhile.
    HttpTransfer* reply = transfer.get();
    // Both handlers share these two values, which must outlive this call.
    auto body = std::make_shared<std::string>();
    auto tooLarge = std::make_shared<bool>(false);

    reply->onData = [reply, body, tooLarge] {
        if (*tooLarge) return;
        body->append(reply->readAll());
        if (body->size() > kMaximumAnswerBytes) {
            *tooLarge = true;
            // The flag is set before aborting so that the finish handler reports an oversized
            // answer and not a failed connection.
            reply->abort();
        }
    };
    reply->onFinished = [this, reply, body, tooLarge, identifier, completion = std::move(completion)]() mutable {
        // Collects bytes that arrived without a further onData call. They can push the body over
        // the limit, so the size is checked again below.
        if (!*tooLarge && reply->isOpen()) body->append(reply->readAll());
        const int status = reply->status();
        if (*tooLarge || body->size() > kMaximumAnswerBytes) {
            deliver(std::move(completion), std::nullopt, "the store's answer is too large");
        } else if (reply->failure() != HttpFailure::None && status < 400) {
            // A failure counts as a connection problem only with a status below 400. A transfer
            // that failed with status 404 goes on to the next branch and is reported as HTTP 404.
            deliver(std::move(completion), std::nullopt, "the store cannot be reached (" + reply->errorString() + ")");
        } else if (status != 200) {
            // Only 200 is decoded, so other successes such as 204 end here too.
            deliver(std::move(completion), std::nullopt, "the store answered HTTP " + std::to_string(status));
        } else {
            auto decoded = decodeAnswer(*body, identifier);
            if (decoded) {
                deliver(std::move(completion), std::move(decoded).value(), {});
            } else {
                deliver(std::move(completion), std::nullopt,
                        "the store's answer is malformed (" + decoded.error().description + ")");
            }
        }
        // The transfer goes once this handler is done (it holds itself while it runs).
        std::erase_if(transfers_, [reply](const auto& held) { return held.get() == reply; });
    };
}

}  // namespace platform
