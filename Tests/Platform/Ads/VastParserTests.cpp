/*
 * Feeds VAST documents, from fixtures and from short literals, straight to the parser and checks
 * the variant it returns, with no server or queue involved. A usable document comes back as a list
 * of ads, each a wrapper with a next address or an inline ad with its resources. An unusable one
 * comes back as an error with a VAST code and a description. The addresses here are plain text to
 * compare and are not fetched.
 */
#include <gtest/gtest.h>

#include "Platform/Ads/VastParser.h"
#include "VastFixtures.h"

namespace {
using platform::VastDocument;
using platform::VastParseError;
using platform::VastParser;
using platform::VastStaticResource;

TEST(VastParserTests, AnInLineAdGivesItsTitleTrackersAndStaticResources)
{
    const auto parsed = VastParser::parse(vast_fixtures::document("inline.xml", "http://ads.test"));
    ASSERT_TRUE(std::holds_alternative<VastDocument>(parsed)) << std::get<VastParseError>(parsed).description;
    const auto& document = std::get<VastDocument>(parsed);
    EXPECT_EQ(document.version, "4.2");
    ASSERT_EQ(document.ads.size(), 1u);
    const auto& ad = document.ads.front();
    EXPECT_FALSE(ad.isWrapper);
    EXPECT_EQ(ad.id, "inline-1");
    EXPECT_EQ(ad.title, "Quorvel Trivia Night");
    EXPECT_EQ(ad.callToAction, "Get it free");
    EXPECT_EQ(ad.impressions, std::vector<std::string>{"http://ads.test/track/impression?ad=inline-1"});
    // The parser leaves the [ERRORCODE] macro as it stands. The code is known only when a load
    // fails, so filling it in is left to the source.
    EXPECT_EQ(ad.errors, std::vector<std::string>{"http://ads.test/track/error?code=[ERRORCODE]&ad=inline-1"});
    ASSERT_EQ(ad.resources.size(), 2u);
    // Resources of every size are kept in the parsed ad, and the banner is the second here.
    // Choosing one to suit a format is not the parser's work.
    const auto& banner = ad.resources[1];
    EXPECT_EQ(banner.kind, VastStaticResource::Kind::Companion);
    EXPECT_EQ(banner.width, 320);
    EXPECT_EQ(banner.height, 50);
    EXPECT_EQ(banner.creativeType, "image/svg+xml");
    EXPECT_EQ(banner.uri, "http://ads.test/images/banner.svg");
    EXPECT_EQ(banner.clickThrough, "https://store.example.com/app/6450000102");
    EXPECT_EQ(banner.clickTrackers, std::vector<std::string>{"http://ads.test/track/click?ad=inline-1"});
    EXPECT_EQ(banner.creativeId, "creative-banner");
}

TEST(VastParserTests, NonLinearResourcesAndWrappersAreRead)
{
    // std::get throws when parsing failed, which fails the test at once, so no separate check of
    // the variant is needed.
    const auto nonLinear =
        std::get<VastDocument>(VastParser::parse(vast_fixtures::document("nonlinear.xml", "http://a")));
    ASSERT_EQ(nonLinear.ads.at(0).resources.size(), 1u);
    EXPECT_EQ(nonLinear.ads[0].resources[0].kind, VastStaticResource::Kind::NonLinear);
    EXPECT_EQ(nonLinear.ads[0].resources[0].clickTrackers,
              std::vector<std::string>{"http://a/track/click?ad=nonlinear-1"});

    // A wrapper yields the address of the next document and its own trackers, but no resources.
    // Its click trackers sit on the ad itself, while those of the nonlinear ad above sit on the
    // resource.
    const auto wrapper = std::get<VastDocument>(
        VastParser::parse(vast_fixtures::document("wrapper.xml", "http://a", "http://b/next", 2)));
    const auto& ad = wrapper.ads.at(0);
    EXPECT_TRUE(ad.isWrapper);
    EXPECT_EQ(ad.adTagUri, "http://b/next");
    EXPECT_TRUE(ad.resources.empty());
    EXPECT_EQ(ad.clickTrackers, std::vector<std::string>{"http://a/track/click?wrapper=2"});
}

TEST(VastParserTests, UnusableDocumentsNameTheirVastErrorCode)
{
    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    // Code 100 stands for text that is not well-formed XML, 101 for well-formed XML without the
    // expected VAST structure, and 102 for a version that is not supported. The last case shows
    // that the parser has to read on to the end: its first root is complete and valid, and only
    // the second one makes the document fail.
    const std::vector<Case> cases = {
        {"torn document", vast_fixtures::read("malformed.xml"), 100},
        {"entity expansion", vast_fixtures::read("entities.xml"), 100},
        {"not XML", "{\"ads\": []}", 100},
        {"nothing", "", 100},
        {"another root", "<html><body>ad</body></html>", 101},
        {"no version", "<VAST><Ad><InLine/></Ad></VAST>", 101},
        {"wrapper without address", "<VAST version=\"4.0\"><Ad><Wrapper/></Ad></VAST>", 101},
        {"ad without body", "<VAST version=\"4.0\"><Ad id=\"x\"/></VAST>", 101},
        {"version 1", "<VAST version=\"1.0\"/>", 102},
        {"trailing garbage", "<VAST version=\"4.0\"/><VAST version=\"4.0\"/>", 100},
    };
    for (const auto& testCase : cases) {
        const auto parsed = VastParser::parse(testCase.xml);
        ASSERT_TRUE(std::holds_alternative<VastParseError>(parsed)) << testCase.name;
        EXPECT_EQ(std::get<VastParseError>(parsed).code, testCase.code) << testCase.name;
        EXPECT_FALSE(std::get<VastParseError>(parsed).description.empty()) << testCase.name;
    }
}

TEST(VastParserTests, AnEmptyVastIsADocumentWithoutAds)
{
    // A VAST element without ads is a successful parse, not an error. The source turns it into
    // NoFill and code 303, so returning an error here would change what callers are told.
    const auto parsed = VastParser::parse(vast_fixtures::read("empty.xml"));
    ASSERT_TRUE(std::holds_alternative<VastDocument>(parsed));
    EXPECT_TRUE(std::get<VastDocument>(parsed).ads.empty());
}

}  // namespace
