/*
 * Checks the pull reader that the VAST parser's input has to pass: the tokens and decoded text of
 * a good document, and the refusal of malformed ones. Callers ask for one token at a time until
 * the end of the document or an error. errorOf() does this for a whole text, so the table of bad
 * documents needs just the text and a name.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Ads/XmlPullReader.h"

namespace {
using platform::XmlPullReader;
using Token = XmlPullReader::Token;

// Reads a whole document; answers the error, or an empty string when it was well-formed.
std::string errorOf(const std::string& xml)
{
    XmlPullReader reader(xml);
    // The bound keeps a reader that stops making progress from hanging the test. Running out of
    // steps gives a non-empty text, so it cannot pass for a well-formed document.
    for (int steps = 0; steps < 10'000; ++steps) {
        const auto token = reader.next();
        if (token == Token::EndOfDocument) return {};
        if (token == Token::Error) return reader.errorString();
    }
    return "did not end";
}

// Builds balanced elements, so depth is the one thing that can be wrong with them: nested(2) gives
// <d><d></d></d>.
std::string nested(int levels)
{
    std::string xml;
    for (int level = 0; level < levels; ++level) xml += "<d>";
    for (int level = 0; level < levels; ++level) xml += "</d>";
    return xml;
}

TEST(XmlPullReaderTests, ElementsAttributesTextAndReferencesAreRead)
{
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<!-- c --><a x=\"1 &amp; 2\" y='q'><b>A &lt;b&gt; &#233;&#x263A;"
        "<![CDATA[<raw>&amp;]]></b><c/></a>\n";
    XmlPullReader reader(xml);
    ASSERT_EQ(reader.next(), Token::StartElement);
    EXPECT_EQ(reader.name(), "a");
    EXPECT_EQ(reader.attribute("x"), "1 & 2");
    EXPECT_EQ(reader.attribute("y"), "q");
    // A missing attribute reads as empty text, so it cannot be told from one that is present but
    // empty.
    EXPECT_EQ(reader.attribute("z"), "");
    ASSERT_EQ(reader.next(), Token::StartElement);
    // References are decoded to UTF-8, with 233 becoming C3 A9 and hex 263A becoming E2 98 BA,
    // whereas the &amp; inside CDATA stays as written. The call also consumes the end tag of b,
    // which is why the next token is the start of c.
    EXPECT_EQ(reader.readElementText(), "A <b> \xC3\xA9\xE2\x98\xBA<raw>&amp;");
    ASSERT_EQ(reader.next(), Token::StartElement);
    EXPECT_EQ(reader.name(), "c");
    // The self-closing c still gives a start and an end, so callers can count depth in one way.
    ASSERT_EQ(reader.next(), Token::EndElement);
    ASSERT_EQ(reader.next(), Token::EndElement);
    EXPECT_EQ(reader.name(), "a");
    EXPECT_EQ(reader.next(), Token::EndOfDocument);
}

TEST(XmlPullReaderTests, MalformedAndHostileDocumentsAreRefused)
{
    struct Case {
        const char* name;
        std::string xml;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"only blanks", "  \n"},
        {"unclosed element", "<a><b></b>"},
        {"mismatched end", "<a></b>"},
        {"stray end", "</a>"},
        {"two roots", "<a/><b/>"},
        {"text outside", "<a/>text"},
        {"document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"undeclared entity", "<a>&e;</a>"},
        {"stray ampersand", "<a>fish & chips</a>"},
        {"unclosed comment", "<a><!-- never"},
        {"unclosed CDATA", "<a><![CDATA[ never"},
        {"unquoted attribute", "<a x=1/>"},
        {"attribute twice", "<a x='1' x='2'/>"},
        {"unclosed attribute", "<a x='1/>"},
        {"unclosed tag", "<a x='1'"},
        {"character zero", "<a>&#0;</a>"},
        {"character beyond Unicode", "<a>&#x110000;</a>"},
        {"nested too deeply", nested(100)},
    };
    for (const auto& testCase : cases) {
        EXPECT_NE(errorOf(testCase.xml), "") << testCase.name;
    }
    // These counterexamples show that the reader does not simply refuse everything. The depth
    // limit itself is still accepted, while the 100 levels above are too many.
    EXPECT_EQ(errorOf("<a><b x=\"&quot;\"/>text<!-- c --><?pi x?></a>"), "");
    EXPECT_EQ(errorOf(nested(XmlPullReader::kMaximumDepth)), "");
}

}  // namespace
