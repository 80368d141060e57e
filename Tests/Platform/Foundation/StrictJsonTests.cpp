#include <gtest/gtest.h>

#include "Platform/Foundation/StrictJson.h"

using platform::JsonReader;

namespace {
struct Pack {
    std::string id;
    std::int64_t count;
    bool enable;
    std::vector<std::string> data;
};

// Braced initialisation evaluates from left to right, so the members are read in the order id,
// count, enable, data.
Pack decodePack(const JsonReader& reader)
{
    return {reader["id"].string(), reader["count"].integer(), reader["enable"].boolean(), reader["data"].stringArray()};
}

std::vector<Pack> decodePacks(const JsonReader& reader)
{
    return reader.array(decodePack);
}
}  // namespace

TEST(StrictJsonTests, DecodesExactTypesAndIgnoresUnknownMembers)
{
    const auto decoded =
        platform::decodeJson(R"([{"id":"a","count":3,"enable":false,"data":["x","y"],"extra":{"z":1}}])", decodePacks);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description;
    ASSERT_EQ(decoded.value().size(), 1u);
    EXPECT_EQ(decoded.value()[0].id, "a");
    EXPECT_EQ(decoded.value()[0].count, 3);
    EXPECT_FALSE(decoded.value()[0].enable);
    EXPECT_EQ(decoded.value()[0].data, (std::vector<std::string>{"x", "y"}));
}

TEST(StrictJsonTests, ErrorsNameThePathAndWhatWasExpected)
{
    struct Case {
        const char* json;
        const char* description;
    };
    // Where a member is absent the path names the object that lacks it, $[0]; where its type is
    // wrong the path goes down to the value, as in $[0].data[1]. A null member counts as absent,
    // as the last case shows.
    const Case cases[] = {
        {R"([{"count":3,"enable":true,"data":[]}])", R"($[0]: missing required member "id")"},
        {R"([{"id":"a","count":3.5,"enable":true,"data":[]}])",
         "$[0].count: expected an integer, found a floating-point number"},
        {R"([{"id":"a","count":"3","enable":true,"data":[]}])", "$[0].count: expected an integer, found a string"},
        {R"([{"id":"a","count":3,"enable":1,"data":[]}])", "$[0].enable: expected a boolean, found an integer"},
        {R"([{"id":"a","count":3,"enable":true,"data":["x",2]}])", "$[0].data[1]: expected a string, found an integer"},
        {R"({"id":"a"})", "$: expected an array, found an object"},
        {R"([{"id":null,"count":3,"enable":true,"data":[]}])", R"($[0]: missing required member "id")"},
    };
    for (const auto& [json, description] : cases) {
        const auto decoded = platform::decodeJson(json, decodePacks);
        ASSERT_FALSE(decoded.ok()) << json;
        EXPECT_EQ(decoded.error().description, description) << json;
    }
}

TEST(StrictJsonTests, MalformedTextIsAnErrorNotACrash)
{
    for (const char* text : {"", "[", "[1,]", "{\"a\":1} trailing", "// comment\n[]", "\xff"}) {
        const auto decoded = platform::decodeJson(text, decodePacks);
        ASSERT_FALSE(decoded.ok()) << text;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the parser's own detail after it open.
        EXPECT_EQ(decoded.error().description.rfind("$: not valid JSON", 0), 0u) << decoded.error().description;
    }
}

// Outside input can nest without end; the limit holds before any tree exists, and
// brackets inside strings do not count.
TEST(StrictJsonTests, NestingAndSizeAreLimitedBeforeParsing)
{
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    platform::DecodingError error;
    EXPECT_TRUE(platform::parseJson(nested(64), &error)) << error.description;
    EXPECT_FALSE(platform::parseJson(nested(65), &error));
    EXPECT_EQ(error.description, "$: nested deeper than 64 levels");
    EXPECT_FALSE(platform::parseJson(std::string(100'000, '{'), &error));
    EXPECT_EQ(error.description, "$: nested deeper than 64 levels");
    EXPECT_TRUE(platform::parseJson("[\"" + std::string(1000, '[') + "\\\"[\"]", &error)) << error.description;
    // An escaped quote does not end its string: the brackets after it are text, those
    // after the string's real end are nesting.
    EXPECT_TRUE(platform::parseJson(R"(["\"", ")" + std::string(100, '[') + "\"]", &error)) << error.description;
    EXPECT_FALSE(platform::parseJson(R"(["\"",)" + nested(64) + "]", &error));
    EXPECT_EQ(error.description, "$: nested deeper than 64 levels");

    EXPECT_TRUE(platform::parseJson("[1,2]", &error, {.maximumBytes = 5}));
    EXPECT_FALSE(platform::parseJson("[1, 2]", &error, {.maximumBytes = 5}));
    EXPECT_EQ(error.description, "$: larger than 5 bytes");
}

TEST(StrictJsonTests, CompactTextIsWhatDumpWritesWithoutRecursing)
{
    for (const char* text : {R"({"a":[1,-2.5,"x\"y",null,true,{}],"b":{"c":[[]]},"é":"\u0001"})", "[]", "3", "\"s\""}) {
        const auto json = nlohmann::json::parse(text);
        EXPECT_EQ(platform::compactJsonText(json), json.dump()) << text;
    }
    // Deeper than any parsed document may be: built here, printed without a stack per level.
    nlohmann::json deep = nlohmann::json::array();
    // Moving the tree into its new parent keeps each step from copying everything built so far.
    for (int level = 0; level < 200'000; ++level) deep = nlohmann::json::array({std::move(deep)});
    // The empty innermost array and its 200,000 wrappers make 200,001 arrays of two brackets each.
    EXPECT_EQ(platform::compactJsonText(deep).size(), 2u * 200'001u);
}
