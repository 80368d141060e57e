#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "Platform/Ads/HeldThreadPool.h"
#include "Platform/Ads/VastFixtures.h"
#include "Platform/Ads/VastParser.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/VirtualMainQueue.h"

namespace {
using namespace std::chrono_literals;
using platform::VastDocument;
using platform::VastParseError;
using platform::VastParser;
using platform::VastStaticResource;

// A VAST document with one InLine ad whose title element holds `title` as written.
std::string withTitle(const std::string& title, const std::string& adAttributes = " id=\"a\"")
{
    return "<VAST version=\"4.0\"><Ad" + adAttributes + "><InLine><AdTitle>" + title +
           "</AdTitle></InLine></Ad></VAST>";
}

// A VAST document whose root holds `levels` nested extension elements.
std::string nested(int levels)
{
    std::string xml = "<VAST version=\"4.0\">";
    for (int level = 0; level < levels; ++level) xml += "<d>";
    for (int level = 0; level < levels; ++level) xml += "</d>";
    return xml + "</VAST>";
}

// ` a0="" a1="" …`: `count` distinct attributes.
std::string attributes(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index) text += " a" + std::to_string(index) + "=\"\"";
    return text;
}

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

TEST(VastParserTests, TextReferencesAndAttributesAreDecoded)
{
    const auto parsed = VastParser::parse(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<VAST version=\"4.0\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"vast.xsd\"><Ad id=\"1 &amp; 2\"><InLine><AdTitle>A &lt;b&gt; &#233;&#x263A;"
        "<![CDATA[<raw>&amp;]]><!-- c --><?pi x?><i>!</i></AdTitle></InLine></Ad></VAST>\n");
    ASSERT_TRUE(std::holds_alternative<VastDocument>(parsed)) << std::get<VastParseError>(parsed).description;
    const auto& ad = std::get<VastDocument>(parsed).ads.at(0);
    EXPECT_EQ(ad.id, "1 & 2");
    EXPECT_EQ(ad.title, "A <b> \xC3\xA9\xE2\x98\xBA<raw>&amp;!");
}

// UTF-16 little-endian with its byte order mark, for text in ASCII.
std::string utf16(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

TEST(VastParserTests, MalformedAndHostileDocumentsAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;  // part of the description, where the refusal is the parser's own
    };
    const int depth = VastParser::kMaximumDepth;
    const std::string longText(VastParser::kMaximumTextCharacters + 1, 'x');
    const std::string halfText(VastParser::kMaximumTextCharacters / 2 + 1, 'x');
    // A valid document with a document type after its XML declaration: skipping the
    // declaration instead of refusing it would read the ad.
    const std::string valid = vast_fixtures::document("inline.xml", "http://ads.test");
    const auto declarationEnd = valid.find("?>") + 2;
    const std::string typedValid = valid.substr(0, declarationEnd) + "\n<!DOCTYPE VAST>" + valid.substr(declarationEnd);
    const std::vector<Case> cases = {
        {"only blanks", "  \n", ""},
        {"unclosed element", "<VAST version=\"4.0\"><Ad>", ""},
        {"mismatched end", withTitle("x</Ad>"), ""},
        {"stray end", "</VAST>", ""},
        {"text outside", "<VAST version=\"4.0\"/>text", ""},
        {"undeclared entity", withTitle("&e;"), ""},
        {"stray ampersand", withTitle("fish & chips"), ""},
        {"unclosed comment", withTitle("<!-- never"), ""},
        {"unclosed CDATA", withTitle("<![CDATA[ never"), ""},
        {"unquoted attribute", withTitle("x", " id=1"), ""},
        {"attribute twice", withTitle("x", " id='1' id='2'"), ""},
        {"unclosed attribute value", withTitle("x", " id='1"), ""},
        {"unclosed tag", "<VAST version=\"4.0\"", ""},
        {"character zero", withTitle("&#0;"), ""},
        {"character beyond Unicode", withTitle("&#x110000;"), ""},
        {"lone surrogate reference", withTitle("&#xD800;"), ""},
        {"lone surrogate reference, decimal", withTitle("&#56320;"), ""},
        {"control character", withTitle("\x01"), ""},
        {"'<' in an attribute value", withTitle("x", " id=\"a<b\""), ""},
        {"bytes FF FE", withTitle("\xFF\xFE"), "not UTF-8"},
        {"UTF-16 with a byte order mark", utf16(withTitle("x")), "not UTF-8"},
        {"a surrogate encoded as UTF-8", withTitle("\xED\xA0\x80"), "not UTF-8"},
        {"another encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + withTitle("x"),
         "declares the encoding ISO-8859-1"},
        {"document type before valid VAST", typedValid, "document type"},
        {"entity declaration", "<!DOCTYPE VAST [<!ENTITY t \"title\">]>" + withTitle("&t;"), "document type"},
        {"external entity", "<!DOCTYPE VAST [<!ENTITY t SYSTEM \"file:///etc/hostname\">]>" + withTitle("&t;"),
         "document type"},
        {"external document type", "<!DOCTYPE VAST SYSTEM \"http://127.0.0.1:9/vast.dtd\">" + withTitle("x"),
         "document type"},
        {"entity expansion", vast_fixtures::read("entities.xml"), "document type"},
        {"nested too deeply", nested(depth), "nested deeper than 64"},
        {"too many attributes", withTitle("x", attributes(VastParser::kMaximumAttributes + 1)),
         "more than 32 attributes"},
        {"a tag of 36768 attributes", withTitle("x", attributes(36'768)), "tag is longer than 8192 characters"},
        {"a root of 36768 attributes", "<VAST version=\"4.0\"" + attributes(36'768) + "/>",
         "tag is longer than 8192 characters"},
        {"an overlong attribute", withTitle("x", " id=\"" + std::string(VastParser::kMaximumTagCharacters, 'x') + "\""),
         "tag is longer than 8192 characters"},
        {"too much text", withTitle(longText), "text is longer than 65536 characters"},
        {"too much CDATA", withTitle("<![CDATA[" + longText + "]]>"), "text is longer than 65536 characters"},
        {"too much text in pieces", withTitle(halfText + "<i>" + halfText + "</i>"),
         "text is longer than 65536 characters"},
        {"an overlong comment", "<VAST version=\"4.0\"><!--" + longText + "--></VAST>",
         "text is longer than 65536 characters"},
    };
    for (const auto& testCase : cases) {
        const auto parsed = VastParser::parse(testCase.xml);
        ASSERT_TRUE(std::holds_alternative<VastParseError>(parsed)) << testCase.name;
        const auto& error = std::get<VastParseError>(parsed);
        EXPECT_EQ(error.code, platform::vast_error::kXmlParsing) << testCase.name << ": " << error.description;
        EXPECT_NE(error.description.find(testCase.reason), std::string::npos)
            << testCase.name << ": " << error.description;
    }

    // Each limit itself is allowed.
    EXPECT_TRUE(std::holds_alternative<VastDocument>(VastParser::parse(nested(depth - 1))));
    EXPECT_TRUE(std::holds_alternative<VastDocument>(
        VastParser::parse(withTitle("x", attributes(VastParser::kMaximumAttributes)))));
    const auto longest = VastParser::parse(withTitle(longText.substr(1)));
    ASSERT_TRUE(std::holds_alternative<VastDocument>(longest));
    EXPECT_EQ(std::get<VastDocument>(longest).ads.at(0).title.size(), longText.size() - 1);
}

class VastParserOffQueueTests : public ::testing::Test {
protected:
    void SetUp() override { platform::MainQueue::install(queue); }
    void TearDown() override { platform::MainQueue::install(nullptr); }

    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
};

TEST_F(VastParserOffQueueTests, ADocumentIsParsedOnAWorkerAndAnsweredLaterOnTheMainQueue)
{
    const std::size_t idle = platform::InFlightInput::count();
    std::optional<VastParser::Result> result;
    std::thread::id answeredOn;
    HeldThreadPool pool;
    VastParser::parseOffMainQueue(vast_fixtures::document("inline.xml", "http://ads.test"),
                                  [&](VastParser::Result parsed) {
                                      result = std::move(parsed);
                                      answeredOn = std::this_thread::get_id();
                                  });
    EXPECT_EQ(platform::InFlightInput::count(), idle + 1) << "a driver that settles waits for the parse";
    queue->runDueTasks();
    EXPECT_FALSE(result.has_value()) << "the parse waits for a worker, not for the main queue";

    pool.release();
    ASSERT_TRUE(queue->runUntil([&] { return result.has_value(); }, 5s));
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(platform::InFlightInput::count(), idle);
    ASSERT_TRUE(std::holds_alternative<VastDocument>(*result));
    EXPECT_EQ(std::get<VastDocument>(*result).ads.at(0).title, "Quorvel Trivia Night");
}
}  // namespace
