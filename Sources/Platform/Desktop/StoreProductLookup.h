#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/StrictJson.h"
#include "Platform/Networking/HttpFetchSet.h"

namespace platform {

class Bundle;

// One application of the store, as its product sheet shows it.
struct StoreProduct {
    std::string identifier;
    std::string name;
    std::string summary;
    // An image asset of the bundle; empty when there is none.
    std::string picture;
    // The product's page in the store (always http or https).
    std::string pageUrl;

    friend bool operator==(const StoreProduct&, const StoreProduct&) = default;
};

// Finds store products by store item identifier.
//
// With the deployment setting "StoreLookupURL" set, a look-up is one GET of that address
// with the query item "id=<identifier>" added, answered by one JSON object with the
// required strings "name" and "description" and an optional "url", the product's page.
// The address must be https (plain http only to this machine's loopback, for tests and
// local stores), and so must every redirect that leaves its origin; the answer may be at
// most kMaximumAnswerBytes and must be complete within kDeadlineMs on the main queue's
// clock, and a request that transfers nothing for kTransferTimeoutMs fails. Without the setting, products come from
// the bundle's "store_products.json": an array of objects with the required strings
// "id", "name", "picture" and "description". Either way a page address missing from the
// answer is built from the setting "StoreProductPageURL" by replacing "{id}" with the
// identifier, and a page that is not http or https fails the look-up, as do an unknown
// or malformed identifier, a malformed answer and a network failure.
//
// The completion runs once, on the main queue, never inside `lookup`; nothing runs once
// the look-up object is gone. Main thread only.
class StoreProductLookup {
public:
    static constexpr std::size_t kMaximumAnswerBytes = 256 * 1024;
    static constexpr int kTransferTimeoutMs = 10'000;
    static constexpr int kDeadlineMs = 30'000;
    static constexpr std::size_t kMaximumIdentifierLength = 64;

    // A product, or why there is none.
    using Completion = std::function<void(std::optional<StoreProduct> product, std::string error)>;

    StoreProductLookup();
    ~StoreProductLookup();
    StoreProductLookup(const StoreProductLookup&) = delete;
    StoreProductLookup& operator=(const StoreProductLookup&) = delete;

    void lookup(const std::string& identifier, Completion completion);

    // 1 to kMaximumIdentifierLength letters, digits, ".", "_" or "-".
    [[nodiscard]] static bool isValidIdentifier(std::string_view identifier);
    // The product of `identifier` in `bundle`'s product list, or why there is none.
    [[nodiscard]] static std::optional<StoreProduct> bundledProduct(const Bundle& bundle, const std::string& identifier,
                                                                    std::string& error);
    // Decodes a store answer for `identifier`.
    [[nodiscard]] static Decoded<StoreProduct> decodeAnswer(std::string_view text, const std::string& identifier);
    // "StoreProductPageURL" with the identifier; empty when the result is not a web address.
    [[nodiscard]] static std::string pageUrlFor(const std::string& identifier);

private:
    void lookupRemotely(const std::string& address, const std::string& identifier, Completion completion);
    void answered(const std::string& identifier, Completion completion, HttpFetchResult result);
    void deliver(Completion completion, std::optional<StoreProduct> product, std::string error);

    std::unique_ptr<HttpSession> network_;  // made by the first remote look-up (the network module)
    // The look-ups on their way; dropped, a fetch ends without its completion.
    HttpFetchSet fetches_;
    std::shared_ptr<StoreProductLookup*> lifetime_;
};

}  // namespace platform
