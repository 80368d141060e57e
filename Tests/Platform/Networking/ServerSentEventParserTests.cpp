#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Networking/ServerSentEventParser.h"

namespace platform {
namespace {

struct Case {
    const char* name;
    std::vector<std::string> pieces;  // fed one after another
    std::vector<std::string> eventData;
    std::vector<std::string> eventTypes;
};

TEST(ServerSentEventParserTests, TurnsStreamPiecesIntoEvents)
{
    const std::vector<Case> cases = {
        {"one event", {"data: v2\n\n"}, {"v2"}, {"message"}},
        {"named event and id", {"event: update\nid: 7\ndata: v3\n\n"}, {"v3"}, {"update"}},
        {"comments and data-less events are dropped",
         {": keep-alive\n\nevent: ping\n\ndata: x\n\n"},
         {"x"},
         {"message"}},
        {"multi-line data", {"data: a\ndata: b\n\n"}, {"a\nb"}, {"message"}},
        {"CR LF split between pieces", {"data: a\r", "\n\r", "\ndata: b\r\n\r\n"}, {"a", "b"}, {"message", "message"}},
        {"bare CR line ends", {"data:c\r\r"}, {"c"}, {"message"}},
        {"an unfinished event waits", {"data: a\n", "data: b"}, {}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ServerSentEventParser parser;
        std::vector<std::string> data;
        std::vector<std::string> types;
        for (const auto& piece : testCase.pieces) {
            const auto events = parser.feed(piece);
            ASSERT_TRUE(events);
            for (const auto& event : *events) {
                data.push_back(event.data);
                types.push_back(event.type);
            }
        }
        EXPECT_EQ(data, testCase.eventData);
        EXPECT_EQ(types, testCase.eventTypes);
    }
}

TEST(ServerSentEventParserTests, AnEndlessLineBreaksTheStream)
{
    ServerSentEventParser parser;
    const std::string chunk(16 * 1024, 'x');
    bool failed = false;
    for (int i = 0; i < 8 && !failed; ++i) failed = !parser.feed(i == 0 ? "data: " + chunk : chunk);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(parser.feed("\n\n")) << "a broken parser stays broken";
}

}  // namespace
}  // namespace platform
