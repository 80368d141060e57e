#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Platform/Ads/AdHttpClient.h"
#include "Platform/Ads/AdSource.h"

namespace platform {

struct VastAdSourceOptions {
    // Each document and each image must arrive whole within this time.
    Milliseconds timeout = 8000;
    std::size_t maximumDocumentBytes = 256 * 1024;
    std::size_t maximumImageBytes = 2 * 1024 * 1024;
    // Wrappers followed before the chain is given up (VAST error 302).
    int maximumWrapperHops = 5;
};

// Ads from a server speaking IAB VAST 4. One load is one GET of the server address with
// the query `unit`, `format`, `width`, `height` and `npa` (1 for a non-personalised
// request), then the Wrapper chain (at most `maximumWrapperHops` further documents, never
// the same address twice), then the GET of the chosen static image. The first `Ad` of a
// document is used; its image is a `StaticResource` of a `Companion` or `NonLinear` in
// SVG, PNG or JPEG (for a banner, a 320 × 50 one is preferred). An empty `<VAST/>` is no
// fill. On every failure after a document named Error addresses, those addresses are
// fetched with `[ERRORCODE]` filled in. Only http and https addresses are ever fetched.
class VastAdSource final : public AdSource {
public:
    // Documents larger than this are parsed on a worker thread, and the load answers once
    // the result is back on the main queue.
    static constexpr std::size_t kBackgroundParseBytes = 16 * 1024;

    explicit VastAdSource(std::string serverAddress, VastAdSourceOptions options = {});
    ~VastAdSource() override;

    void load(const AdLoadRequest& request, Completion completion) override;

    // The address of the first GET of a load.
    [[nodiscard]] std::string requestAddress(const AdLoadRequest& request) const;

    // The client that fetches documents, images and trackers.
    [[nodiscard]] AdHttpClient& http() { return *http_; }

private:
    class Load;

    std::string serverAddress_;
    VastAdSourceOptions options_;
    std::shared_ptr<AdHttpClient> http_;
};

}  // namespace platform
