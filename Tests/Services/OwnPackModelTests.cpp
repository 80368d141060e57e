#include <gtest/gtest.h>

#include "Services/OwnPackModel.h"

namespace {
const OwnPackModel* parsedPack(const OwnPackModel::Parsed& parsed)
{
    return std::get_if<OwnPackModel>(&parsed);
}

std::string problemOf(const OwnPackModel::Parsed& parsed)
{
    const auto* problem = std::get_if<OwnPackProblem>(&parsed);
    return problem ? problem->description() : "(no problem)";
}
}  // namespace

TEST(OwnPackModelTests, ReadsTitleModeCommentsAndCardsOfTheTextForm)
{
    const auto parsed = OwnPackModel::parse(
        "\xEF\xBB\xBF# made for Sam's birthday\r\n\r\n  Sam at 30  \r\nmode: Tessarin\r\n"
        "What did Sam break first?\r\n# not a card\n\tWho taught Sam to drive?\nMode: beast when hungry?\n\n",
        "sam.txt");
    const auto* pack = parsedPack(parsed);
    ASSERT_NE(pack, nullptr) << problemOf(parsed);
    EXPECT_EQ(pack->title, "Sam at 30");
    EXPECT_EQ(pack->mode, GameMode::Tessarin);
    EXPECT_EQ(pack->cards, (std::vector<std::string>{"What did Sam break first?", "Who taught Sam to drive?",
                                                     "Mode: beast when hungry?"}));

    const auto untold = OwnPackModel::parse("Tonight\nhas a cat\n", "t.txt");
    ASSERT_NE(parsedPack(untold), nullptr);
    EXPECT_EQ(parsedPack(untold)->mode, std::nullopt);
}

TEST(OwnPackModelTests, ReadsBothJsonForms)
{
    const auto bare = OwnPackModel::parse(R"([" has a plan ", "knows a song"])", "Road trip.json");
    ASSERT_NE(parsedPack(bare), nullptr) << problemOf(bare);
    EXPECT_EQ(*parsedPack(bare), (OwnPackModel{"Road trip", std::nullopt, {"has a plan", "knows a song"}}));

    const OwnPackModel stored{"夜 🌙 ليلة", GameMode::Zarvish, {"已经 🎉", "قال نعم"}};
    const auto again = OwnPackModel::parse(stored.storedForm(), "zarvish-1.json");
    ASSERT_NE(parsedPack(again), nullptr) << problemOf(again);
    EXPECT_EQ(*parsedPack(again), stored);
    EXPECT_EQ(OwnPackModel::decodeStored(stored.storedForm()), stored);
}

// The first thing wrong, where an editor shows it: line and column in characters.
TEST(OwnPackModelTests, NamesTheFirstProblemWithLineAndColumn)
{
    const std::string longCard(301, 'x');
    const std::string longTitle(61, 't');
    std::string tooMany = "Many\n";
    for (int card = 0; card <= 10'000; ++card) tooMany += "card " + std::to_string(card) + "\n";
    struct Case {
        std::string contents;
        const char* file;
        const char* problem;
    };
    const Case cases[] = {
        {"", "a.txt", "a.txt:1:1: no title: the first line that is not a comment names the pack"},
        {"# only\n\nTitle\n", "a.txt", "a.txt:4:1: no cards: every line after the title is one card"},
        {"Title\nfine\nca\x01rd\n", "a.txt", "a.txt:3:3: control character U+0001"},
        {"Title\né ok \xC2\x85 no\n", "a.txt", "a.txt:2:6: control character U+0085"},
        {"Title\nhé\xFFllo\n", "a.txt", "a.txt:2:3: not UTF-8 text"},
        {"Title\n\xED\xA0\x80\n", "a.txt", "a.txt:2:1: not UTF-8 text"},
        {"Title\n  " + longCard + "\n", "a.txt", "a.txt:2:3: the card is 301 characters long; at most 300"},
        {longTitle + "\ncard\n", "a.txt", "a.txt:1:1: the title is 61 characters long; at most 60"},
        {"Title\nmode: party\ncard\n", "a.txt", "a.txt:2:7: unknown mode \"party\" (zarvish or tessarin)"},
        {"Title\ncard\nmode: zarvish\n", "a.txt", "a.txt:3:1: the mode line must come before the first card"},
        {tooMany, "a.txt", "a.txt:10002:1: more than 10000 cards"},
        {"[\"fine\",\n  \"bad\\u0007\"]", "a.json", "a.json:2:3: control character U+0007"},
        {"[\"fine\", 3]", "a.json", "a.json:1:10: a card must be a text"},
        {"{\"title\": \"T\",\n \"cards\": []}", "a.json", "a.json:2:11: no cards"},
        {"{\"cards\": [\"x\"]}", "a.json", "a.json:1:1: the object needs a \"title\" text"},
        {"[\"one\",\n \"two\",]", "a.json",
         "a.json:2:8: not valid JSON: syntax error while parsing value - unexpected "
         "']'; expected '[', '{', or a literal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(problemOf(OwnPackModel::parse(c.contents, c.file)), c.problem) << c.contents.substr(0, 60);
    }
}

TEST(OwnPackModelTests, CountsCardLengthInCharactersAReaderSees)
{
    // 300 family emoji, each of several code points, are 300 characters.
    std::string family;
    for (int index = 0; index < 300; ++index) family += "👨‍👩‍👧";
    const auto parsed = OwnPackModel::parse("Family\n" + family + "\n", "f.txt");
    EXPECT_NE(parsedPack(parsed), nullptr) << problemOf(parsed);
}
