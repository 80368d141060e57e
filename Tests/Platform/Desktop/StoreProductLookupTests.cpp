#include <gtest/gtest.h>

#include "Platform/Desktop/StoreProductLookup.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/HostileHttpServer.h"
#include "Support/LocalHttpServer.h"
#include "Support/ResourceFolder.h"

using namespace platform;
using testsupport::LocalHttpServer;

namespace {
using namespace std::chrono_literals;

constexpr const char* kProducts = R"([
  {"id": "6450000101", "name": "Fizzlebrook Charades", "picture": "our_app_charades", "description": "Act it out."},
  {"id": "6450000102", "name": "Quorvel Trivia Night", "picture": "our_app_trivia", "description": "Trivia."}
])";

using Settings = std::map<std::string, std::string>;

struct LookupStage {
    explicit LookupStage(Settings settings = {})
    {
        MainQueue::install(queue);
        resources.write("store_products.json", kProducts);
        resources.write("Info.json", "{}");
        Bundle::reloadMain();
        settings.emplace("StoreProductPageURL", "https://store.test/app/{id}");
        DeploymentSettings::load(Bundle::main(), settings);
    }
    ~LookupStage()
    {
        lookup.reset();
        queue->runDueTasks();
        DeploymentSettings::load(Bundle::main());
        MainQueue::install(nullptr);
    }

    // Looks `identifier` up and waits for the answer.
    void find(const std::string& identifier)
    {
        product.reset();
        error.clear();
        bool answered = false;
        lookup->lookup(identifier, [&](std::optional<StoreProduct> found, std::string why) {
            product = std::move(found);
            error = std::move(why);
            answered = true;
        });
        EXPECT_FALSE(answered) << "never inside the call";
        EXPECT_TRUE(queue->runUntil([&] { return answered; }, 10s)) << identifier;
    }

    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    ResourceFolder resources;
    std::unique_ptr<StoreProductLookup> lookup = std::make_unique<StoreProductLookup>();
    std::optional<StoreProduct> product;
    std::string error;
};

TEST(StoreProductLookupTests, WithoutALookupAddressProductsComeFromTheBundledList)
{
    LookupStage stage;
    stage.find("6450000102");
    ASSERT_TRUE(stage.product) << stage.error;
    EXPECT_EQ(*stage.product, (StoreProduct{"6450000102", "Quorvel Trivia Night", "Trivia.", "our_app_trivia",
                                            "https://store.test/app/6450000102"}));

    for (const std::string& bad :
         std::vector<std::string>{"6450000999", "", "../../etc/passwd", "id with spaces", std::string(65, '1')}) {
        stage.find(bad);
        EXPECT_FALSE(stage.product) << bad;
        EXPECT_FALSE(stage.error.empty()) << bad;
    }
}

TEST(StoreProductLookupTests, AMalformedOrHugeListOrAPageThatIsNotAWebAddressFailsTheLookup)
{
    const std::string cases[] = {
        "{",
        R"([{"id": "1", "name": "No picture", "description": "x"}])",
        R"([{"id": 1, "name": "n", "picture": "p", "description": "d"}])",
        "[" + std::string(2 * 1024 * 1024, ' ') + "]",
        std::string(200000, '[') + std::string(200000, ']'),
    };
    for (const auto& list : cases) {
        LookupStage stage;
        stage.resources.write("store_products.json", list);
        stage.find("1");
        EXPECT_FALSE(stage.product);
        EXPECT_FALSE(stage.error.empty());
    }
    LookupStage stage(Settings{{"StoreProductPageURL", "javascript:alert('{id}')"}});
    stage.find("6450000101");
    EXPECT_FALSE(stage.product);
}

TEST(StoreProductLookupTests, ALookupAddressIsAskedWithTheIdentifierAndItsAnswerDecodedStrictly)
{
    LocalHttpServer server;
    std::string answer = R"({"name": "Remote Charades", "description": "From the store.", "extra": 1})";
    int status = 200;
    server.setHandler("/lookup", [&](const LocalHttpServer::Request&) {
        auto response = LocalHttpServer::Response::json(answer);
        response.status = status;
        return response;
    });
    LookupStage stage(Settings{{"StoreLookupURL", server.url("/lookup?country=us")}});

    stage.find("6450000101");
    ASSERT_TRUE(stage.product) << stage.error;
    EXPECT_EQ(stage.product->name, "Remote Charades");
    EXPECT_EQ(stage.product->pageUrl, "https://store.test/app/6450000101");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/lookup?country=us&id=6450000101");

    answer = R"({"name": "Remote", "description": "d", "url": "https://store.test/remote"})";
    stage.find("6450000101");
    ASSERT_TRUE(stage.product) << stage.error;
    EXPECT_EQ(stage.product->pageUrl, "https://store.test/remote");

    const std::string failing[] = {
        R"({"name": "Remote", "description": "d", "url": "file:///etc/passwd"})",
        R"({"name": "Remote"})",
        "not json",
        R"({"name": ")" + std::string(StoreProductLookup::kMaximumAnswerBytes, 'x') + R"(", "description": "d"})",
    };
    for (const auto& bad : failing) {
        answer = bad;
        stage.find("6450000101");
        EXPECT_FALSE(stage.product) << bad.substr(0, 80);
        EXPECT_FALSE(stage.error.empty());
    }
    answer = R"({"name": "Remote", "description": "d"})";
    status = 404;
    stage.find("6450000101");
    EXPECT_FALSE(stage.product);
    EXPECT_EQ(stage.error, "the store answered HTTP 404");
}

TEST(StoreProductLookupTests, PlainHttpToAnotherMachineIsNeverAsked)
{
    LookupStage stage(Settings{{"StoreLookupURL", "http://192.0.2.7/lookup"}});
    stage.find("6450000101");
    EXPECT_FALSE(stage.product);
    EXPECT_EQ(stage.error, "the store lookup address is not an https address");
}

TEST(StoreProductLookupTests, NothingIsReportedOnceTheLookupIsGone)
{
    LocalHttpServer server;
    server.setResponse("/lookup", LocalHttpServer::Response::hold());
    LookupStage stage(Settings{{"StoreLookupURL", server.url("/lookup")}});
    bool answered = false;
    stage.lookup->lookup("6450000101", [&](std::optional<StoreProduct>, std::string) { answered = true; });
    (void)stage.queue->runUntil([&] { return server.requests().size() == 1; }, 5s);
    stage.lookup.reset();
    stage.queue->advance(100);
    EXPECT_FALSE(answered);
}

// A store that answers its headers and then drips nothing more: the look-up fails at its
// deadline on the main queue's clock, with one console line.
TEST(StoreProductLookupTests, AStoreThatNeverFinishesFailsAtTheDeadline)
{
    LocalHttpServer server;
    server.setResponse("/lookup", LocalHttpServer::Response::stream());
    LookupStage stage(Settings{{"StoreLookupURL", server.url("/lookup")}});
    ConsoleCapture console;
    std::optional<std::string> error;
    stage.lookup->lookup("6450000101", [&](std::optional<StoreProduct>, std::string why) { error = why; });
    ASSERT_TRUE(stage.queue->runUntil([&] { return server.openStreamCount("/lookup") == 1; }, 5s));
    server.push("/lookup", "{");
    stage.queue->advance(StoreProductLookup::kDeadlineMs);
    ASSERT_TRUE(stage.queue->runUntil([&] { return error.has_value(); }, 5s));
    EXPECT_NE(error->find("in time"), std::string::npos) << *error;
    EXPECT_EQ(console.lines().size(), 1u);
}

// Plain http stays on the machine: a redirect from the loopback store to another address
// is not followed (that address never hears of it), one within the same origin is.
TEST(StoreProductLookupTests, RedirectsAreCheckedHopByHop)
{
    testsupport::HostileHttpServer elsewhere("127.0.0.2");
    elsewhere.answer("HTTP/1.1 200 OK\r\nContent-Length: 35\r\n\r\n{\"name\": \"N\", \"description\": \"D\"}");
    LocalHttpServer server;
    const auto redirectTo = [](const std::string& location) {
        auto response = LocalHttpServer::Response::withStatus(302);
        response.headers.emplace_back("Location", location);
        return response;
    };
    server.setResponse("/moved", LocalHttpServer::Response::json(R"({"name": "N", "description": "D"})"));
    server.setResponse("/lookup", redirectTo("/moved"));
    LookupStage stage(Settings{{"StoreLookupURL", server.url("/lookup")}});
    stage.find("6450000101");
    ASSERT_TRUE(stage.product) << stage.error;

    server.setResponse("/lookup", redirectTo(elsewhere.url("/lookup")));
    stage.find("6450000101");
    EXPECT_FALSE(stage.product);
    EXPECT_NE(stage.error.find("redirected to another origin"), std::string::npos) << stage.error;
    EXPECT_EQ(elsewhere.connectionCount(), 0u);
}

}  // namespace
