#include "Platform/Desktop/StoreProductLookup.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Networking/HttpBackend.h"
#include "Platform/Networking/HttpFetch.h"

namespace platform {

namespace {
constexpr std::size_t kMaximumListBytes = 1024 * 1024;

}  // namespace

StoreProductLookup::StoreProductLookup() : lifetime_(std::make_shared<StoreProductLookup*>(this)) {}

StoreProductLookup::~StoreProductLookup()
{
    // Look-ups still running end without reaching their completions, before the session.
    fetches_.clear();
}

bool StoreProductLookup::isValidIdentifier(std::string_view identifier)
{
    if (identifier.empty() || identifier.size() > kMaximumIdentifierLength) return false;
    return std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::string StoreProductLookup::pageUrlFor(const std::string& identifier)
{
    std::string page = DeploymentSettings::string("StoreProductPageURL", "");
    const std::string placeholder = "{id}";
    if (const auto at = page.find(placeholder); at != std::string::npos)
        page.replace(at, placeholder.size(), identifier);
    return isWebAddress(page) ? page : std::string();
}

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
        StoreProduct product{identifier, reader["name"].string(), reader["description"].string(), {}, {}};
        if (const auto url = reader.optionalMember("url")) {
            product.pageUrl = url->string();
            if (!isWebAddress(product.pageUrl)) url->fail("expected an http or https address");
        } else {
            product.pageUrl = pageUrlFor(identifier);
            if (product.pageUrl.empty()) reader.fail("no store page address for the product");
        }
        return product;
    });
}

void StoreProductLookup::deliver(Completion completion, std::optional<StoreProduct> product, std::string error)
{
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
    if (!isPrivateWebAddress(address)) {
        deliver(std::move(completion), std::nullopt, "the store lookup address is not an https address");
        return;
    }
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    QUrlQuery query(url);
    query.addQueryItem("id", QString::fromStdString(identifier));
    url.setQuery(query);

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
    HttpFetchOptions options;
    options.client = "Store";
    options.deadline = kDeadlineMs;
    options.maximumBodyBytes = kMaximumAnswerBytes;
    options.redirects = HttpRedirectRule::SameOriginOrHttps;

    fetches_.start(*network_, std::move(request), options,
                   [this, identifier, completion = std::move(completion)](HttpFetchResult result) mutable {
                       answered(identifier, std::move(completion), std::move(result));
                   });
}

void StoreProductLookup::answered(const std::string& identifier, Completion completion, HttpFetchResult result)
{
    if (result.failure == HttpFetchResult::Failure::TooLarge) {
        deliver(std::move(completion), std::nullopt, "the store's answer is too large");
    } else if (result.failure == HttpFetchResult::Failure::TimedOut) {
        deliver(std::move(completion), std::nullopt, "the store did not answer in time (" + result.error + ")");
    } else if (!result.ok()) {
        deliver(std::move(completion), std::nullopt, "the store cannot be reached (" + result.error + ")");
    } else if (result.status != 200) {
        deliver(std::move(completion), std::nullopt, "the store answered HTTP " + std::to_string(result.status));
    } else if (auto decoded = decodeAnswer(result.body, identifier)) {
        deliver(std::move(completion), std::move(decoded).value(), {});
    } else {
        deliver(std::move(completion), std::nullopt,
                "the store's answer is malformed (" + decoded.error().description + ")");
    }
}

}  // namespace platform
