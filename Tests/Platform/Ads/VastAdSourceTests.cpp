#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Platform/Ads/HeldThreadPool.h"
#include "Platform/Ads/VastAdSource.h"
#include "Platform/Ads/VastFixtures.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/VirtualMainQueue.h"

namespace {
using namespace std::chrono_literals;
using platform::AdCreative;
using platform::AdError;
using platform::AdErrorCode;
using platform::AdFormat;
using platform::AdLoadRequest;
using platform::AdLoadResult;
using platform::VastAdSource;
using platform::VastAdSourceOptions;
using testsupport::LocalHttpServer;

class VastAdSourceTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue is installed before any source exists. Images and trackers are registered for
        // all tests, and a test that needs another image answer overwrites the response for that
        // path.
        platform::MainQueue::install(queue);
        server.setResponse("/images/banner.svg",
                           vast_fixtures::answer(vast_fixtures::read("banner.svg"), "image/svg+xml"));
        server.setResponse("/images/full.svg", vast_fixtures::answer(vast_fixtures::read("full.svg"), "image/svg+xml"));
        for (const char* tracker : {"/track/impression", "/track/error", "/track/click"}) {
            server.setResponse(tracker, LocalHttpServer::Response::withStatus(204));
        }
    }
    void TearDown() override
    {
        // The source goes first, while its queue is still installed, so that its teardown does not
        // run without a main queue.
        source.reset();
        platform::MainQueue::install(nullptr);
    }

    // Registers a fixture under a path, with {SERVER} replaced by this server's own address so
    // that its links lead back here. For a wrapper, which also needs {NEXT} and {HOP}, tests call
    // document() directly.
    void serve(const std::string& path, const std::string& fixture)
    {
        server.setResponse(path, vast_fixtures::answer(vast_fixtures::document(fixture, server.url(""))));
    }

    AdLoadResult load(AdFormat format = AdFormat::Banner, VastAdSourceOptions options = {})
    {
        // The options count only when the source is created here. Later calls reuse the existing
        // source and ignore them, so a test that wants other options has to reset the source first
        // or build its own.
        if (!source) source = std::make_unique<VastAdSource>(server.url("/vast"), options);
        std::optional<AdLoadResult> result;
        source->load({format, "unit-1", true}, [&](AdLoadResult answer) { result = std::move(answer); });
        EXPECT_TRUE(queue->runUntil([&] { return result.has_value(); }, 5s)) << "the load never answered";
        return result.value_or(AdError::make(AdErrorCode::InternalError, "no answer"));
    }

    // Lets the fire-and-forget trackers reach the server.
    void waitForRequests(const std::string& path, std::size_t count)
    {
        // The count is the total since the server started, not since the last wait. A test that
        // waits several times for the same path has to pass a running total.
        EXPECT_TRUE(queue->runUntil([&] { return server.requestCount(path) >= count; }, 5s)) << path;
    }

    // Returns the full targets, query included, of the requests to one path, in the order the
    // server lists them. Matching is on the path without its query, so "/track/error" also finds
    // "/track/error?code=302&wrapper=1".
    std::vector<std::string> targets(const std::string& path) const
    {
        std::vector<std::string> found;
        for (const auto& request : server.requests()) {
            if (request.path == path) found.push_back(request.target);
        }
        return found;
    }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    LocalHttpServer server;
    std::unique_ptr<VastAdSource> source;
};

TEST_F(VastAdSourceTests, AnInLineAdLoadsItsBannerImageAndKeepsItsTrackers)
{
    serve("/vast", "inline.xml");
    const auto result = load();
    ASSERT_TRUE(std::holds_alternative<AdCreative>(result)) << std::get<AdError>(result).localizedDescription;
    const auto& creative = std::get<AdCreative>(result);
    EXPECT_EQ(creative.origin, platform::AdOrigin::AdServer);
    EXPECT_EQ(creative.headline, "Quorvel Trivia Night");
    EXPECT_EQ(creative.callToAction, "Get it free");
    EXPECT_EQ(creative.clickThrough, "https://store.example.com/app/6450000102");
    EXPECT_EQ(creative.image.size().width, 320) << "the 320 x 50 companion is chosen for a banner";
    EXPECT_EQ(creative.impressionTrackers, std::vector<std::string>{server.url("/track/impression?ad=inline-1")});
    EXPECT_EQ(creative.clickTrackers, std::vector<std::string>{server.url("/track/click?ad=inline-1")});
    // The resource that was not chosen must not be downloaded.
    EXPECT_EQ(server.requestCount("/images/square.png"), 0u);

    // The first request is the ad call itself. Its query carries the unit, the format with its
    // size in points, and npa=1 for the true in the request; the timeout test sends false and
    // expects npa=0.
    const auto& request = server.requests().front();
    EXPECT_EQ(request.path, "/vast");
    EXPECT_EQ(request.target, "/vast?unit=unit-1&format=banner&width=320&height=50&npa=1");
}

TEST_F(VastAdSourceTests, AWrapperChainCollectsTheTrackersOfEveryHop)
{
    // The chain runs from /vast to /hop2 to /inline. The headline comes from the last document,
    // while the impression and click trackers add up from the outermost wrapper inwards: wrapper
    // 1, wrapper 2, then the ad's own.
    server.setResponse(
        "/vast", vast_fixtures::answer(vast_fixtures::document("wrapper.xml", server.url(""), server.url("/hop2"), 1)));
    server.setResponse("/hop2", vast_fixtures::answer(
                                    vast_fixtures::document("wrapper.xml", server.url(""), server.url("/inline"), 2)));
    serve("/inline", "nonlinear.xml");
    const auto result = load(AdFormat::Interstitial);
    ASSERT_TRUE(std::holds_alternative<AdCreative>(result)) << std::get<AdError>(result).localizedDescription;
    const auto& creative = std::get<AdCreative>(result);
    EXPECT_EQ(creative.headline, "Tumblejot Doodles");
    EXPECT_EQ(creative.callToAction, "Learn more");
    EXPECT_EQ(creative.impressionTrackers, (std::vector<std::string>{server.url("/track/impression?wrapper=1"),
                                                                     server.url("/track/impression?wrapper=2"),
                                                                     server.url("/track/impression?ad=nonlinear-1")}));
    EXPECT_EQ(creative.clickTrackers,
              (std::vector<std::string>{server.url("/track/click?wrapper=1"), server.url("/track/click?wrapper=2"),
                                        server.url("/track/click?ad=nonlinear-1")}));
}

TEST_F(VastAdSourceTests, WrapperLoopsAndOverlongChainsFailWithErrorCode302)
{
    // A loop: the wrapper points back at the first address.
    server.setResponse(
        "/vast", vast_fixtures::answer(vast_fixtures::document("wrapper.xml", server.url(""), server.url("/vast"), 1)));
    const auto loop = load();
    ASSERT_TRUE(std::holds_alternative<AdError>(loop));
    EXPECT_TRUE(std::get<AdError>(loop).is(AdErrorCode::ServerError));
    EXPECT_NE(std::get<AdError>(loop).localizedDescription.find("loops"), std::string::npos);
    waitForRequests("/track/error", 1);
    // The failure is reported to the tracker of the wrapper already read, with its error-code
    // placeholder filled in as 302.
    EXPECT_EQ(targets("/track/error").front(), "/track/error?code=302&wrapper=1");

    // Six wrappers one after the other: the sixth is not followed.
    for (int hop = 1; hop <= 6; ++hop) {
        const std::string path = hop == 1 ? "/vast" : "/hop" + std::to_string(hop);
        server.setResponse(
            path, vast_fixtures::answer(vast_fixtures::document("wrapper.xml", server.url(""),
                                                                server.url("/hop" + std::to_string(hop + 1)), hop)));
    }
    // A good ad waits at the end, so a source that followed the sixth wrapper would succeed and
    // the test would notice.
    serve("/hop7", "inline.xml");
    const auto chain = load();
    ASSERT_TRUE(std::holds_alternative<AdError>(chain));
    EXPECT_NE(std::get<AdError>(chain).localizedDescription.find("longer than 5"), std::string::npos);
    EXPECT_EQ(server.requestCount("/hop6"), 1u);
    EXPECT_EQ(server.requestCount("/hop7"), 0u);
}

TEST_F(VastAdSourceTests, EmptyAndUnusableAnswersFailClearlyAndReportTheirErrorCodes)
{
    struct Case {
        const char* name;
        std::string body;
        AdErrorCode code;
        const char* errorTarget;  // what the wrapper before it hears
    };
    // Each body is served behind the same wrapper, because an unusable document cannot be relied
    // on for a tracker of its own. The oversized one is a good ad padded to at least 300 * 1024 =
    // 307200 bytes, so its size alone makes it fail.
    const std::vector<Case> cases = {
        {"empty", vast_fixtures::read("empty.xml"), AdErrorCode::NoFill, "/track/error?code=303&wrapper=1"},
        {"malformed", vast_fixtures::read("malformed.xml"), AdErrorCode::ServerError,
         "/track/error?code=100&wrapper=1"},
        {"entities", vast_fixtures::read("entities.xml"), AdErrorCode::ServerError, "/track/error?code=100&wrapper=1"},
        {"oversized", vast_fixtures::padded(vast_fixtures::document("inline.xml", server.url("")), 300 * 1024),
         AdErrorCode::ServerError, "/track/error?code=300&wrapper=1"},
    };
    server.setResponse("/vast", vast_fixtures::answer(
                                    vast_fixtures::document("wrapper.xml", server.url(""), server.url("/inner"), 1)));
    std::size_t errors = 0;
    for (const auto& testCase : cases) {
        server.setResponse("/inner", vast_fixtures::answer(testCase.body));
        const auto result = load();
        ASSERT_TRUE(std::holds_alternative<AdError>(result)) << testCase.name;
        const auto& error = std::get<AdError>(result);
        EXPECT_TRUE(error.is(testCase.code)) << testCase.name << ": " << error.localizedDescription;
        EXPECT_EQ(error.domain, AdError::kDomain);
        // The server keeps the requests of earlier cases, so the expected total grows by one per
        // case. Once it is reached, back() is the report of the current case.
        waitForRequests("/track/error", ++errors);
        EXPECT_EQ(targets("/track/error").back(), testCase.errorTarget) << testCase.name;
    }
    EXPECT_EQ(server.requestCount("/images/banner.svg"), 0u);
}

TEST_F(VastAdSourceTests, HostileAddressesAreNeverFetched)
{
    serve("/vast", "hostile.xml");
    const auto result = load();
    ASSERT_TRUE(std::holds_alternative<AdError>(result));
    EXPECT_NE(std::get<AdError>(result).localizedDescription.find("no static image"), std::string::npos);
    waitForRequests("/track/error", 1);
    // No wrapper came before this document, so the report goes to its own error tracker, without a
    // wrapper number.
    EXPECT_EQ(targets("/track/error").front(), "/track/error?code=604");
    EXPECT_EQ(server.requestCount("/images/banner.svg"), 0u) << "a text/html resource is not an image";

    // Replacing the source is enough: load() finds one in place and keeps it. The ftp scheme must
    // be refused as an invalid request, not as a network failure.
    source = std::make_unique<VastAdSource>("ftp://127.0.0.1/vast");
    const auto refused = load();
    ASSERT_TRUE(std::holds_alternative<AdError>(refused));
    EXPECT_TRUE(std::get<AdError>(refused).is(AdErrorCode::InvalidRequest));
}

TEST_F(VastAdSourceTests, AMissingOrUnreadableImageFailsTheLoad)
{
    serve("/vast", "inline.xml");
    server.setResponse("/images/banner.svg", LocalHttpServer::Response::withStatus(404));
    const auto missing = load();
    ASSERT_TRUE(std::holds_alternative<AdError>(missing));
    EXPECT_TRUE(std::get<AdError>(missing).is(AdErrorCode::NetworkError));
    waitForRequests("/track/error", 1);
    // An image that cannot be fetched is reported as 603, whereas the earlier document without a
    // usable image gave 604.
    EXPECT_EQ(targets("/track/error").back(), "/track/error?code=603&ad=inline-1");

    // The content type is right and the body is not, so the failure has to come from decoding the
    // image.
    server.setResponse("/images/banner.svg", vast_fixtures::answer("<svg this is not", "image/svg+xml"));
    const auto unreadable = load();
    ASSERT_TRUE(std::holds_alternative<AdError>(unreadable));
    EXPECT_NE(std::get<AdError>(unreadable).localizedDescription.find("not a readable image"), std::string::npos);

    VastAdSourceOptions small;
    small.maximumImageBytes = 1024;
    // Without the reset load() would keep the old source and its default limit. The good banner is
    // put back as well, so that the 1024-byte limit is the one remaining reason to fail.
    source.reset();
    server.setResponse("/images/banner.svg", vast_fixtures::answer(vast_fixtures::read("banner.svg"), "image/svg+xml"));
    const auto huge = load(AdFormat::Banner, small);
    ASSERT_TRUE(std::holds_alternative<AdError>(huge));
    EXPECT_NE(std::get<AdError>(huge).localizedDescription.find("larger than 1024 bytes"), std::string::npos);
}

TEST_F(VastAdSourceTests, ASlowServerTimesOutOnTheMainQueuesClock)
{
    // The server accepts the request but holds back its answer, so the timeout is the one way for
    // this load to end.
    server.setResponse("/vast", LocalHttpServer::Response::hold());
    VastAdSourceOptions options;
    options.timeout = 3000;
    source = std::make_unique<VastAdSource>(server.url("/vast"), options);
    std::optional<AdLoadResult> result;
    // Started by hand because load() would turn the queue until an answer came, leaving no chance
    // to look at the moment just before the timeout.
    source->load({AdFormat::Interstitial, "unit-1", false}, [&](AdLoadResult answer) { result = std::move(answer); });
    // The request has to reach the server before the clock moves; otherwise the timeout could hit
    // a load that has not been sent yet.
    ASSERT_TRUE(queue->runUntil([&] { return server.requestCount("/vast") == 1; }, 5s));
    EXPECT_EQ(server.requests().front().target, "/vast?unit=unit-1&format=interstitial&width=393&height=852&npa=0");
    // The limit is checked to the millisecond: nothing at 2999, then the timeout at 2999 + 1 =
    // 3000. The further runUntil() gives the answer the turns it needs to arrive.
    queue->advance(2999);
    EXPECT_FALSE(result.has_value());
    queue->advance(1);
    ASSERT_TRUE(queue->runUntil([&] { return result.has_value(); }, 5s));
    ASSERT_TRUE(std::holds_alternative<AdError>(*result));
    EXPECT_TRUE(std::get<AdError>(*result).is(AdErrorCode::Timeout));
    EXPECT_EQ(std::get<AdError>(*result).localizedDescription, "no complete answer within 3000 ms");
}

TEST_F(VastAdSourceTests, ALargeDocumentIsParsedOffTheMainQueueAndNeverAnswersASourceThatIsGone)
{
    const auto large = vast_fixtures::padded(vast_fixtures::document("inline.xml", server.url("")), 100 * 1024);
    ASSERT_GT(large.size(), VastAdSource::kBackgroundParseBytes);
    server.setResponse("/vast", vast_fixtures::answer(large));
    source = std::make_unique<VastAdSource>(server.url("/vast"));
    const std::size_t idle = platform::InFlightInput::count();
    // The document has arrived and the main queue is done with it: no request and no task
    // is left, only the parse, in flight until its result is handled.
    const auto parsing = [&] {
        return source->http().requestsInFlight() == 0 && queue->pendingTaskCount() == 0 &&
               platform::InFlightInput::count() == idle + 1;
    };
    std::optional<AdLoadResult> result;
    const auto load = [&] {
        source->load({AdFormat::Banner, "unit-1", true}, [&](AdLoadResult answer) { result = std::move(answer); });
    };

    auto pool = std::make_unique<HeldThreadPool>();
    load();
    ASSERT_TRUE(queue->runUntil([&] { return result.has_value() || parsing(); }, 5s));
    EXPECT_FALSE(result.has_value()) << "the document was parsed on the main queue";
    pool->release();
    ASSERT_TRUE(queue->runUntil([&] { return result.has_value(); }, 5s));
    ASSERT_TRUE(std::holds_alternative<AdCreative>(*result)) << std::get<AdError>(*result).localizedDescription;
    EXPECT_EQ(std::get<AdCreative>(*result).headline, "Quorvel Trivia Night");
    EXPECT_EQ(platform::InFlightInput::count(), idle);

    // A large answer of no fill would fail the load at once, were anybody left to hear it.
    server.setResponse("/vast",
                       vast_fixtures::answer(vast_fixtures::padded("<VAST version=\"4.2\"></VAST>", 100 * 1024)));
    result.reset();
    pool = std::make_unique<HeldThreadPool>();
    load();
    ASSERT_TRUE(queue->runUntil([&] { return result.has_value() || parsing(); }, 5s));
    source.reset();
    pool->release();
    ASSERT_TRUE(queue->runUntil([&] { return platform::InFlightInput::count() == idle; }, 5s));
    EXPECT_FALSE(result.has_value()) << "a source that is gone never answers";
}

// An answer naming thousands of impression addresses fires a bounded number of them, and
// says so once.
TEST_F(VastAdSourceTests, AnAdWithThousandsOfTrackersKeepsABoundedNumber)
{
    std::string impressions;
    for (int index = 0; index < 2000; ++index) {
        impressions += "<Impression><![CDATA[" + server.url("/i?" + std::to_string(index)) + "]]></Impression>";
    }
    auto document = vast_fixtures::document("inline.xml", server.url(""));
    document.insert(document.find("<Impression"), impressions);
    server.setResponse("/vast", vast_fixtures::answer(document));
    platform::ConsoleCapture console;
    const auto result = load();
    ASSERT_TRUE(std::holds_alternative<AdCreative>(result)) << std::get<AdError>(result).localizedDescription;
    const auto& creative = std::get<AdCreative>(result);
    EXPECT_GE(creative.impressionTrackers.size(), 1u);
    EXPECT_LE(creative.impressionTrackers.size(), 16u);
    EXPECT_EQ(console.lines().size(), 1u);
}

}  // namespace
