#include <gtest/gtest.h>

#include <optional>

#include "Platform/Ads/AdUrl.h"
#include "Platform/Ads/HouseAdSource.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/TemporaryDirectory.h"

namespace {
using platform::AdCreative;
using platform::AdError;
using platform::AdErrorCode;
using platform::AdFormat;
using platform::AdLoadResult;
using platform::HouseAdCatalogue;
using platform::HouseAdSource;

class HouseAdSourceTests : public ::testing::Test {
protected:
    // The queue has to be in place before a test body starts a load, and is taken out afterwards
    // so that the next test does not inherit it. GoogleTest builds a new fixture, and so a new
    // queue, for each test.
    void SetUp() override { platform::MainQueue::install(queue); }
    void TearDown() override { platform::MainQueue::install(nullptr); }

    AdLoadResult load(HouseAdSource& source, AdFormat format, const std::string& unit)
    {
        // The callback writes to this local by reference, so the answer has to arrive while load()
        // is still running; a single runDueTasks() must be enough.
        std::optional<AdLoadResult> result;
        source.load({format, unit, true}, [&](AdLoadResult answer) { result = std::move(answer); });
        EXPECT_FALSE(result.has_value()) << "never inside the call";
        queue->runDueTasks();
        EXPECT_TRUE(result.has_value()) << "answered on the next turn";
        // Without an answer value_or() supplies an InternalError, so callers can inspect the
        // variant without first checking that it exists.
        return result.value_or(AdError::make(AdErrorCode::InternalError, "no answer"));
    }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    platform::ConsoleCapture console;
};

TEST_F(HouseAdSourceTests, EveryShippedUnitServesEachOfItsCreatives)
{
    const auto catalogue = HouseAdCatalogue::read(platform::Bundle::main().root() / "Ads" / "catalogue.json");
    ASSERT_TRUE(catalogue) << catalogue.error().description;
    HouseAdSource source;
    const std::vector<std::pair<std::string, AdFormat>> units = {
        {platform::DeploymentSettings::string("AdUnitBanner", ""), AdFormat::Banner},
        {platform::DeploymentSettings::string("AdUnitInterstitial", ""), AdFormat::Interstitial},
        {platform::DeploymentSettings::string("AdUnitInterstitialFallback", ""), AdFormat::Interstitial},
        {platform::DeploymentSettings::string("AdUnitAppOpen", ""), AdFormat::AppOpen},
    };
    for (const auto& [unit, format] : units) {
        const auto creatives = catalogue.value().creatives(unit, format);
        ASSERT_GE(creatives.size(), 4u) << unit << ": the three other apps and the game itself";
        for (std::size_t index = 0; index < creatives.size(); ++index) {
            // Aim the weighted roll at this creative.
            std::int64_t before = 0, total = 0;
            for (std::size_t other = 0; other < creatives.size(); ++other) {
                if (other < index) before += creatives[other]->weight;
                total += creatives[other]->weight;
            }
            // Half a unit past the start of the creative's slot stays clear of both edges for
            // whole weights of at least 1. With weights 1 and 3, the second creative has before =
            // 1 and total = 4, so the roll is 1.5 / 4 = 0.375, inside its slot from 0.25 to 1. The
            // lambda refers to locals of this pass, so it is set anew before each load.
            source.roll = [&] { return (static_cast<double>(before) + 0.5) / static_cast<double>(total); };
            const auto result = load(source, format, unit);
            ASSERT_TRUE(std::holds_alternative<AdCreative>(result)) << std::get<AdError>(result).localizedDescription;
            const auto& creative = std::get<AdCreative>(result);
            EXPECT_EQ(creative.creativeId, creatives[index]->id);
            EXPECT_FALSE(creative.image.isEmpty());
            const auto size = creative.image.size();
            if (format == AdFormat::Banner) {
                // Just the ratio is compared, so a 640 x 100 image passes as well as one of 320 x
                // 50: both give 6.4.
                EXPECT_EQ(size.width / size.height, 320.0 / 50.0) << creative.creativeId;
            }
            EXPECT_TRUE(platform::isWebAddress(creative.clickThrough));
            EXPECT_FALSE(creative.headline.empty());
            EXPECT_FALSE(creative.callToAction.empty());
        }
    }
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(HouseAdSourceTests, AnUnknownUnitOrFormatIsNoFill)
{
    HouseAdSource source;
    // The first pair misses on the unit id, the second on the format asked of the unit. Both count
    // as NoFill, which keeps an ordinary miss apart from the InternalError of an unusable
    // catalogue or image.
    for (const auto& [unit, format] : std::vector<std::pair<std::string, AdFormat>>{
             {"no-such-unit", AdFormat::Interstitial}, {"house-banner", AdFormat::AppOpen}}) {
        const auto result = load(source, format, unit);
        ASSERT_TRUE(std::holds_alternative<AdError>(result)) << unit;
        EXPECT_TRUE(std::get<AdError>(result).is(AdErrorCode::NoFill)) << unit;
    }
}

TEST_F(HouseAdSourceTests, ABadCatalogueOrImageFailsTheLoadWithAClearError)
{
    // One valid creative, shared by the two image cases below, so that their catalogues parse and
    // the failure can come from the image alone. Its image name "art" stands for the file art.svg.
    const std::string good = R"({"id":"a","format":"banner","image":"art","headline":"H","call_to_action":"Go",)"
                             R"("click_through":"https://example.com","weight":1})";
    struct Case {
        const char* name;
        std::string catalogue;
        std::string image;  // contents of art.svg, none when empty
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"truncated", R"({"ad_units": [)", "", "the house-ads catalogue cannot be used"},
        {"hostile image name",
         R"({"ad_units":[{"id":"u","creatives":[{"id":"a","format":"banner","image":"../../etc/passwd","headline":"H",)"
         R"("call_to_action":"Go","click_through":"https://example.com","weight":1}]}]})",
         "", "a plain image name"},
        {"hostile address",
         R"({"ad_units":[{"id":"u","creatives":[{"id":"a","format":"banner","image":"art","headline":"H",)"
         R"json("call_to_action":"Go","click_through":"javascript:alert(1)","weight":1}]}]})json",
         "", "an http or https address"},
        {"missing image", R"({"ad_units":[{"id":"u","creatives":[)" + good + "]}]}", "", "which is missing"},
        {"unreadable image", R"({"ad_units":[{"id":"u","creatives":[)" + good + "]}]}", "<svg", "cannot be read"},
    };
    for (const auto& testCase : cases) {
        TemporaryDirectory folder;
        folder.write("catalogue.json", testCase.catalogue);
        // With no contents the file is not created at all, which is what the missing-image case
        // needs; an empty file would test something else.
        if (!testCase.image.empty()) folder.write("art.svg", testCase.image);
        // The folder is declared before the source, so it is destroyed after it and the files
        // outlast the load.
        HouseAdSource source(folder.path());
        const auto result = load(source, AdFormat::Banner, "u");
        ASSERT_TRUE(std::holds_alternative<AdError>(result)) << testCase.name;
        EXPECT_TRUE(std::get<AdError>(result).is(AdErrorCode::InternalError)) << testCase.name;
        EXPECT_NE(std::get<AdError>(result).localizedDescription.find(testCase.expected), std::string::npos)
            << testCase.name << ": " << std::get<AdError>(result).localizedDescription;
    }
    const auto catalogueLines = std::count_if(console.lines().begin(), console.lines().end(), [](const auto& line) {
        return line.rfind("Ads: the house-ads catalogue cannot be used: ", 0) == 0;
    });
    // The truncated text, the image path and the javascript address each spoil the catalogue
    // itself. The other two cases have a usable catalogue and fail at the image, so they add no
    // line with this prefix: 5 cases, 3 lines.
    EXPECT_EQ(catalogueLines, 3) << "one console line for each unusable catalogue";
}

TEST(HouseAdCatalogueTests, TheRollPicksByWeight)
{
    HouseAdCatalogue::Creative light, heavy;
    light.weight = 1;
    heavy.weight = 3;
    const std::vector<const HouseAdCatalogue::Creative*> candidates = {&light, &heavy};
    // The light creative owns 1 / (1 + 3) of the range, from 0 up to but not including 0.25. A
    // roll of exactly 0.25 therefore already belongs to the heavy one. An empty candidate list
    // gives a null pointer, which callers have to expect.
    EXPECT_EQ(HouseAdCatalogue::pick(candidates, 0.0), &light);
    EXPECT_EQ(HouseAdCatalogue::pick(candidates, 0.24), &light);
    EXPECT_EQ(HouseAdCatalogue::pick(candidates, 0.25), &heavy);
    EXPECT_EQ(HouseAdCatalogue::pick(candidates, 0.999), &heavy);
    EXPECT_EQ(HouseAdCatalogue::pick({}, 0.5), nullptr);
}

}  // namespace
