#include "Platform/Ads/VastAdSource.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <set>

#include "Platform/Ads/AdUrl.h"
#include "Platform/Ads/VastParser.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/Url.h"

namespace platform {

namespace {
constexpr const char* kDefaultCallToAction = "Learn more";

// Takes a copy to lower its case in place. The unsigned char parameter matters, since std::tolower
// is undefined for negative values.
bool isSupportedImageType(std::string type)
{
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type == "image/svg+xml" || type == "image/png" || type == "image/jpeg" || type == "image/jpg";
}

// The most addresses of one kind (impressions, clicks, errors) one ad fires, its wrappers
// included: a document naming thousands must not turn into thousands of requests.
constexpr std::size_t kMaximumTrackersPerKind = 16;

// Adds the web addresses of `from` up to the limit; answers how many were left out.
std::size_t keepWebAddresses(std::vector<std::string>& into, const std::vector<std::string>& from)
{
    std::size_t dropped = 0;
    for (const auto& address : from) {
        if (!isWebAddress(address)) continue;
        if (into.size() < kMaximumTrackersPerKind) {
            into.push_back(address);
        } else {
            ++dropped;
        }
    }
    return dropped;
}
}  // namespace

// One load, from the first GET to the answer. It keeps itself alive through the
// callbacks it hands to the client; the client drops them when it goes.
class VastAdSource::Load : public std::enable_shared_from_this<Load> {
public:
    // The client is kept only weakly: it holds callbacks that own this Load, so a strong pointer
    // back would form a cycle.
    Load(AdLoadRequest request, VastAdSourceOptions options, std::shared_ptr<AdHttpClient> http, Completion completion)
        : request_(std::move(request)), options_(options), http_(std::move(http)), completion_(std::move(completion))
    {
    }

    void fetchDocument(const std::string& address)
    {
        // The first address is recorded too, so a wrapper that points back to the start is caught.
        visited_.insert(address);
        auto http = http_.lock();
        // Once the client is gone the load ends here without an answer.
        if (!http) return;
        http->get(address, options_.maximumDocumentBytes, options_.timeout,
                  [self = shared_from_this()](AdHttpResponse response) { self->documentArrived(std::move(response)); });
    }

private:
    void documentArrived(AdHttpResponse response)
    {
        if (!response.ok) {
            if (hops_ > 0) {
                fireErrors(response.error.is(AdErrorCode::Timeout) ? vast_error::kWrapperTimeout
                                                                   : vast_error::kWrapperGeneral);
            }
            finish(std::move(response.error));
            return;
        }
        auto parsed = VastParser::parse(response.body);
        if (auto* error = std::get_if<VastParseError>(&parsed)) {
            fireErrors(error->code);
            finish(AdError::make(AdErrorCode::ServerError,
                                 "the ad server's answer is not usable VAST: " + error->description));
            return;
        }
        auto& document = std::get<VastDocument>(parsed);
        if (document.ads.empty()) {
            if (hops_ > 0) fireErrors(vast_error::kNoAdsAfterWrapper);
            finish(AdError::make(AdErrorCode::NoFill, "no fill: the ad server has no ad for " + request_.adUnitId));
            return;
        }
        VastAd& ad = document.ads.front();
        droppedTrackers_ += keepWebAddresses(impressions_, ad.impressions);
        droppedTrackers_ += keepWebAddresses(errors_, ad.errors);
        droppedTrackers_ += keepWebAddresses(clickTrackers_, ad.clickTrackers);
        if (ad.isWrapper) {
            followWrapper(ad.adTagUri);
        } else {
            chooseImage(ad);
        }
    }

    void followWrapper(const std::string& address)
    {
        // With a limit of 2, the first document and two more are fetched; a wrapper found in the
        // third ends the load.
        if (hops_ >= options_.maximumWrapperHops) {
            fireErrors(vast_error::kWrapperLimitReached);
            finish(AdError::make(
                AdErrorCode::ServerError,
                "the wrapper chain is longer than " + std::to_string(options_.maximumWrapperHops) + " documents"));
            return;
        }
        if (!isWebAddress(address)) {
            fireErrors(vast_error::kWrapperGeneral);
            finish(AdError::make(AdErrorCode::InvalidRequest, "a wrapper points at an address that is not http(s)"));
            return;
        }
        // Addresses are compared as written, so a loop whose query changes each time is stopped by
        // the hop limit instead.
        if (visited_.contains(address)) {
            fireErrors(vast_error::kWrapperLimitReached);
            finish(AdError::make(AdErrorCode::ServerError, "the wrapper chain loops back to " + address));
            return;
        }
        ++hops_;
        fetchDocument(address);
    }

    void chooseImage(const VastAd& ad)
    {
        const VastStaticResource* chosen = nullptr;
        for (const auto& resource : ad.resources) {
            if (!isSupportedImageType(resource.creativeType) || !isWebAddress(resource.uri)) continue;
            if (!chosen) chosen = &resource;
            if (request_.format == AdFormat::Banner) {
                if (resource.width == 320 && resource.height == 50) {
                    chosen = &resource;
                    break;
                }
            } else if (resource.width * resource.height > chosen->width * chosen->height) {
                chosen = &resource;
            }
        }
        if (!chosen) {
            fireErrors(vast_error::kCompanionNoSupportedResource);
            finish(AdError::make(AdErrorCode::ServerError,
                                 "the ad has no static image in SVG, PNG or JPEG at an http(s) address"));
            return;
        }
        creative_.format = request_.format;
        creative_.origin = AdOrigin::AdServer;
        creative_.adUnitId = request_.adUnitId;
        creative_.creativeId = !chosen->creativeId.empty() ? chosen->creativeId : ad.id;
        creative_.headline = !ad.title.empty() ? ad.title : ad.description;
        creative_.callToAction = !ad.callToAction.empty() ? ad.callToAction : kDefaultCallToAction;
        creative_.clickThrough = isWebAddress(chosen->clickThrough) ? chosen->clickThrough : std::string();
        creative_.impressionTrackers = impressions_;
        creative_.clickTrackers = clickTrackers_;
        droppedTrackers_ += keepWebAddresses(creative_.clickTrackers, chosen->clickTrackers);

        auto http = http_.lock();
        if (!http) return;
        http->get(chosen->uri, options_.maximumImageBytes, options_.timeout,
                  [self = shared_from_this(), uri = chosen->uri](AdHttpResponse response) {
                      self->imageArrived(uri, std::move(response));
                  });
    }

    void imageArrived(const std::string& uri, AdHttpResponse response)
    {
        if (!response.ok) {
            fireErrors(vast_error::kCompanionFetchFailed);
            // A timeout keeps its code for the caller; other fetch failures become NetworkError.
            finish(AdError::make(
                response.error.is(AdErrorCode::Timeout) ? AdErrorCode::Timeout : AdErrorCode::NetworkError,
                "the ad's image " + uri + " could not be fetched: " + response.error.localizedDescription));
            return;
        }
        creative_.image = Image::fromData(response.body, creative_.creativeId);
        if (creative_.image.isEmpty()) {
            fireErrors(vast_error::kCompanionFetchFailed);
            finish(AdError::make(AdErrorCode::ServerError, "the ad's image " + uri + " is not a readable image"));
            return;
        }
        // Moves the creative out, so nothing may use creative_ after this.
        finish(std::move(creative_));
    }

    // Pings each gathered error address with the code, then empties the list, so one failure is
    // not reported twice.
    void fireErrors(int code)
    {
        auto http = http_.lock();
        if (!http) return;
        for (const auto& address : errors_) http->ping(withErrorCode(address, code));
        errors_.clear();
    }

    void finish(AdLoadResult result)
    {
        if (!completion_) return;
        if (droppedTrackers_ > 0) {
            Console::print("Ads: the ad names more than " + std::to_string(kMaximumTrackersPerKind) +
                           " trackers of a kind; " + std::to_string(droppedTrackers_) + " are not fired");
        }
        auto completion = std::move(completion_);
        completion_ = nullptr;
        completion(std::move(result));
    }

    AdLoadRequest request_;
    VastAdSourceOptions options_;
    std::weak_ptr<AdHttpClient> http_;
    Completion completion_;
    int hops_ = 0;
    std::set<std::string> visited_;
    std::vector<std::string> impressions_;
    std::vector<std::string> errors_;
    std::vector<std::string> clickTrackers_;
    std::size_t droppedTrackers_ = 0;
    AdCreative creative_;
};

VastAdSource::VastAdSource(std::string serverAddress, VastAdSourceOptions options)
    : serverAddress_(std::move(serverAddress)), options_(options), http_(std::make_shared<AdHttpClient>())
{
}

VastAdSource::~VastAdSource() = default;

std::string VastAdSource::requestAddress(const AdLoadRequest& request) const
{
    QUrl url(QString::fromStdString(serverAddress_));
    // Starts from the query already in the server address and appends to it: an address ending in
    // "?site=7" keeps site=7 ahead of the unit.
    QUrlQuery query(url);
    // Every format other than a banner asks for the same 393 by 852 size.
    const Size size = request.format == AdFormat::Banner ? kAdSizeBanner : Size{393, 852};
    query.addQueryItem("unit", QString::fromStdString(request.adUnitId));
    query.addQueryItem("format", QString::fromUtf8(adFormatName(request.format).data(),
                                                   static_cast<qsizetype>(adFormatName(request.format).size())));
    query.addQueryItem("width", QString::number(static_cast<int>(size.width)));
    query.addQueryItem("height", QString::number(static_cast<int>(size.height)));
    query.addQueryItem("npa", request.nonPersonalized ? "1" : "0");
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

void VastAdSource::load(const AdLoadRequest& request, Completion completion)
{
    // MobileAds builds this source even for an unusable address, so the check is made for each
    // load. The error is posted, which keeps the completion from running inside this call.
    if (!isWebAddress(serverAddress_)) {
        MainQueue::main().post([completion = std::move(completion), address = serverAddress_] {
            completion(AdError::make(AdErrorCode::InvalidRequest,
                                     "the ad server address \"" + address + "\" is not an http(s) address"));
        });
        return;
    }
    // No member keeps the Load; once this pointer goes, only the callback given to the client
    // holds it.
    auto load = std::make_shared<Load>(request, options_, http_, std::move(completion));
    load->fetchDocument(requestAddress(request));
}

}  // namespace platform
